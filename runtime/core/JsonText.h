#pragma once

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tavix {

// The deepest nesting of arrays and objects taken from a game or a server: deeper text is refused
// while it is parsed, so neither the parser nor a later walk of the document recurses without end.
constexpr int kMaxJsonDepth = 256;

// Hands a reader's events on to `Handler` (a document being built) and stops the reader where
// arrays and objects nest deeper than the limit.
template <typename Handler>
class DepthLimitedJsonHandler {
public:
    using Ch = typename Handler::Ch;
    using SizeType = rapidjson::SizeType;

    DepthLimitedJsonHandler(Handler& handler, int maxDepth) : m_handler(handler), m_maxDepth(maxDepth) {}

    bool Null() { return m_handler.Null(); }
    bool Bool(bool b) { return m_handler.Bool(b); }
    bool Int(int i) { return m_handler.Int(i); }
    bool Uint(unsigned u) { return m_handler.Uint(u); }
    bool Int64(std::int64_t i) { return m_handler.Int64(i); }
    bool Uint64(std::uint64_t u) { return m_handler.Uint64(u); }
    bool Double(double d) { return m_handler.Double(d); }
    bool RawNumber(const Ch* text, SizeType length, bool copy) {
        return m_handler.RawNumber(text, length, copy);
    }
    bool String(const Ch* text, SizeType length, bool copy) { return m_handler.String(text, length, copy); }
    bool Key(const Ch* text, SizeType length, bool copy) { return m_handler.Key(text, length, copy); }
    bool StartObject() { return ++m_depth <= m_maxDepth && m_handler.StartObject(); }
    bool EndObject(SizeType members) {
        --m_depth;
        return m_handler.EndObject(members);
    }
    bool StartArray() { return ++m_depth <= m_maxDepth && m_handler.StartArray(); }
    bool EndArray(SizeType elements) {
        --m_depth;
        return m_handler.EndArray(elements);
    }

private:
    Handler& m_handler;
    int m_maxDepth;
    int m_depth = 0;
};

// Parses outside text into `document` in one pass; false when it is not JSON or nests deeper than
// kMaxJsonDepth (the document is then null, and `error`, when given, says why and where: nesting
// too deep stops the parser as kParseErrorTermination). The parser keeps its own stack, never the
// thread's.
template <typename Document>
bool parseJsonText(Document& document, std::string_view text, rapidjson::ParseResult* error = nullptr) {
    bool parsed = false;
    auto parse = [&](Document& handler) {
        DepthLimitedJsonHandler<Document> limited(handler, kMaxJsonDepth);
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        rapidjson::GenericReader<rapidjson::UTF8<>, typename Document::EncodingType> reader;
        const rapidjson::ParseResult result =
            reader.template Parse<rapidjson::kParseIterativeFlag>(input, limited);
        if (error) {
            *error = result;
        }
        parsed = !result.IsError();
        return parsed;
    };
    document.Populate(parse);
    if (!parsed) {
        document.SetNull();
    }
    return parsed;
}

// The compact JSON text of a value.
std::string jsonToString(const rapidjson::Value& value);
// The compact JSON text of an object whose members are all texts, in the order given.
std::string jsonTextObject(std::initializer_list<std::pair<std::string_view, std::string_view>> members);

}  // namespace tavix
