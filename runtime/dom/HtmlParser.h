#pragma once

#include "runtime/dom/DomNode.h"

#include <memory>
#include <string_view>
#include <vector>

namespace tavix {

// Turns HTML text into nodes of the document's own tree through gumbo's public parse. Every node
// it makes is marked as parser-inserted and pending.
class HtmlParser {
public:
    // A whole document: the document node with the root element ("html") below it.
    static std::unique_ptr<DomNode> parseDocument(std::string_view text);
    // Text written into a page, parsed as the children of an element `context` would have.
    static std::vector<std::unique_ptr<DomNode>> parseFragment(std::string_view text, GumboTag context,
                                                               GumboNamespaceEnum contextNamespace);
};

}  // namespace tavix
