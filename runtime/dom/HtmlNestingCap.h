#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// Keeps the elements a page leaves open below a depth before the HTML parser sees the page.
//
// The parser checks an element's scope by walking its whole stack of open elements, so a page
// nested 100,000 deep (or with tens of thousands of unclosed formatting elements) costs time by the
// square of its length, while browsers load it at once and keep its tree no deeper than a few
// hundred levels. This pass reads the tags with a light tokenizer (comments, raw-text elements,
// quoted attribute values and the usual implied closes respected) and follows how deep the open
// elements go; where a start tag would open an element past `maxDepth`, it first closes the
// innermost open one, so the new element becomes its sibling: the tree is flattened there as
// browsers flatten it, every element is kept, and the parser's stack stays within the cap. One pass,
// linear in the text; a page within the cap passes unchanged.
class HtmlNestingCap {
public:
    // The capped text, or nothing when the text never goes past the cap (the common case).
    static std::optional<std::string> apply(std::string_view text, size_t maxDepth);
};

}  // namespace tavix
