#pragma once

#include "runtime/dom/DomNode.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// How much work one parse may take. A page beyond them is refused as a whole; nesting deeper
// than `maxDepth` is kept, flattened, as browsers keep it: deeper elements become children of the
// element at that depth.
struct HtmlLimits {
    uint64_t maxNodes = 1000000;
    uint64_t memoryBytes = uint64_t{256} << 20;
    std::chrono::milliseconds time{5000};
    int maxDepth = 512;

    // The options "html.maxNodes", "html.parseMemoryLimit" (bytes) and "html.parseTimeLimit" (ms)
    // over the defaults above.
    static HtmlLimits fromOptions();
};

// What one parse made: its top node (null when the text is beyond the limits, with `error`) and
// how many nodes it made in all.
struct HtmlParse {
    std::unique_ptr<DomNode> root;
    uint64_t nodes = 0;
    std::string error;
    // A whole page whose doctype (or its lack) puts it in quirks mode.
    bool quirks = false;
};

// Turns HTML text into nodes of the document's own tree through gumbo's public parse, in at most
// the work of its limits. Every node it makes is marked as parser-inserted and pending; a script
// element the text never closes is marked started, so it never runs (an unterminated script is
// dropped by the HTML rules). Tree walks here and in DomNode are iterative: the depth of a tree is
// the page's to choose.
class HtmlParser {
public:
    // A whole document: the document node with the root element ("html") below it.
    static HtmlParse parseDocument(std::string_view text, const HtmlLimits& limits);
    // Text written into a page, parsed as the children of an element `context` would have: they
    // are the children of the root the parse gives (none when the parse gives no root).
    static HtmlParse parseFragment(std::string_view text, GumboTag context,
                                   GumboNamespaceEnum contextNamespace, const HtmlLimits& limits);
};

}  // namespace tavix
