#include "runtime/dom/HtmlParser.h"

#include <gumbo.h>

#include <optional>

#include "oskit/foundation/AsciiCase.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/dom/GumboArena.h"
#include "runtime/dom/HtmlNestingCap.h"

namespace tavix {

HtmlLimits HtmlLimits::fromOptions() {
    HtmlLimits limits;
    const int nodes = getIntOption("html.maxNodes", 0);
    const int memory = getIntOption("html.parseMemoryLimit", 0);
    const int milliseconds = getIntOption("html.parseTimeLimit", 0);
    if (nodes > 0) {
        limits.maxNodes = static_cast<uint64_t>(nodes);
    }
    if (memory > 0) {
        limits.memoryBytes = static_cast<uint64_t>(memory);
    }
    if (milliseconds > 0) {
        limits.time = std::chrono::milliseconds(milliseconds);
    }
    return limits;
}

namespace {

DomNode::Type nodeType(GumboNodeType type) {
    switch (type) {
        case GUMBO_NODE_DOCUMENT:
            return DomNode::Type::Document;
        case GUMBO_NODE_ELEMENT:
            return DomNode::Type::Element;
        case GUMBO_NODE_TEXT:
            return DomNode::Type::Text;
        case GUMBO_NODE_CDATA:
            return DomNode::Type::CData;
        case GUMBO_NODE_COMMENT:
            return DomNode::Type::Comment;
        case GUMBO_NODE_WHITESPACE:
            return DomNode::Type::Whitespace;
        case GUMBO_NODE_TEMPLATE:
            return DomNode::Type::Template;
    }
    return DomNode::Type::Comment;
}

// The element's name: gumbo's for known tags, the source spelling (lowered) for the rest.
std::string elementName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        return gumbo_normalized_tagname(element.tag);
    }
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::string name(piece.data ? piece.data : "", piece.data ? piece.length : 0);
    oskit::lowerAscii(name);
    return name;
}

// A node of ours for one of gumbo's, without its children.
std::unique_ptr<DomNode> makeNode(const GumboNode* source) {
    auto node = std::make_unique<DomNode>(nodeType(source->type));
    node->setParserInserted(true);
    node->setPending(true);
    switch (source->type) {
        case GUMBO_NODE_DOCUMENT:
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboElement& element = source->v.element;
            node->setTag(element.tag, elementName(element), element.tag_namespace);
            node->setLine(static_cast<int>(element.start_pos.line));
            for (unsigned i = 0; i < element.attributes.length; ++i) {
                auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
                node->appendParsedAttribute(attribute->name, attribute->value);
            }
            // The end of the text closed the script: by the HTML rules it never runs.
            if (element.tag == GUMBO_TAG_SCRIPT && element.original_end_tag.length == 0) {
                node->setStarted(true);
            }
            break;
        }
        default:
            node->setText(source->v.text.text ? source->v.text.text : "");
            node->setLine(static_cast<int>(source->v.text.start_pos.line));
            break;
    }
    return node;
}

const GumboVector* childrenOf(const GumboNode* node) {
    switch (node->type) {
        case GUMBO_NODE_DOCUMENT:
            return &node->v.document.children;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            return &node->v.element.children;
        default:
            return nullptr;
    }
}

// Copies gumbo's tree below `source` into `parse`, depth first with a stack of its own; no root
// when the tree has more than the limit's nodes.
void convert(const GumboNode* source, const HtmlLimits& limits, HtmlParse& parse) {
    struct Level {
        const GumboVector* children;
        unsigned next;
        DomNode* owner;
        int depth;  // the owner's
    };
    std::unique_ptr<DomNode> root = makeNode(source);
    parse.nodes = 1;
    std::vector<Level> stack;
    if (const GumboVector* children = childrenOf(source)) {
        stack.push_back({children, 0, root.get(), 0});
    }
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.children->length) {
            stack.pop_back();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(level.children->data[level.next++]);
        if (++parse.nodes > limits.maxNodes) {
            parse.error = "the page has too many nodes";
            return;
        }
        // Past the deepest level elements join their parent's parent, as siblings; text stays with
        // its element (a script keeps its source).
        const GumboVector* children = childrenOf(child);
        const bool flatten = children && level.depth >= limits.maxDepth && level.owner->parent();
        DomNode* target = flatten ? level.owner->parent() : level.owner;
        const int depth = flatten ? level.depth : level.depth + 1;
        DomNode* node = target->appendChild(makeNode(child));
        if (children && children->length > 0) {
            stack.push_back({children, 0, node, depth});
        }
    }
    parse.root = std::move(root);
}

HtmlParse runParse(std::string_view text, GumboTag context, GumboNamespaceEnum contextNamespace,
                   const HtmlLimits& limits) {
    HtmlParse parse;
    // The parser's own work grows with the square of the nesting: past the depth the tree keeps
    // anyway, the text is flattened before it is parsed.
    const std::optional<std::string> capped = HtmlNestingCap::apply(text, static_cast<size_t>(limits.maxDepth));
    GumboArena arena(limits.memoryBytes, limits.time);
    const GumboOutput* output = arena.parse(capped ? std::string_view(*capped) : text, context, contextNamespace);
    if (!output) {
        parse.error = arena.failure();
        return parse;
    }
    // A fragment parse puts the written nodes under a stand-in root element.
    const GumboNode* top = context == GUMBO_TAG_LAST ? output->document : output->root;
    if (context == GUMBO_TAG_LAST && output->document && output->document->type == GUMBO_NODE_DOCUMENT) {
        parse.quirks = output->document->v.document.doc_type_quirks_mode == GUMBO_DOCTYPE_QUIRKS;
    }
    if (top) {
        convert(top, limits, parse);
    }
    return parse;
}

}  // namespace

HtmlParse HtmlParser::parseDocument(std::string_view text, const HtmlLimits& limits) {
    return runParse(text, GUMBO_TAG_LAST, GUMBO_NAMESPACE_HTML, limits);
}

HtmlParse HtmlParser::parseFragment(std::string_view text, GumboTag context,
                                    GumboNamespaceEnum contextNamespace, const HtmlLimits& limits) {
    return runParse(text, context, contextNamespace, limits);
}

}  // namespace tavix
