#pragma once

#include <rapidjson/document.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tavix {

// The deepest nesting of arrays and objects taken from a game or a server: deeper text is refused
// before it is parsed, so neither the parser nor a later walk of the document recurses without end.
constexpr int kMaxJsonDepth = 256;

// Whether no array or object in `text` nests deeper than `maxDepth` (strings are skipped).
bool jsonNestsWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

// Parses outside text into `document`; false when it is not JSON or nests too deep (the document
// is then null). The parser keeps its own stack, never the thread's.
template <typename Document>
bool parseJsonText(Document& document, std::string_view text) {
    if (!jsonNestsWithin(text)) {
        document.SetNull();
        return false;
    }
    document.template Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return !document.HasParseError();
}

// The compact JSON text of a value.
std::string jsonToString(const rapidjson::Value& value);
// The compact JSON text of an object whose members are all texts, in the order given.
std::string jsonTextObject(std::initializer_list<std::pair<std::string_view, std::string_view>> members);

}  // namespace tavix
