#include "runtime/dom/HtmlParser.h"

#include <gumbo.h>

namespace tavix {

namespace {

// The parse output of one call, destroyed with the options it was made with.
class ParseOutput {
public:
    ParseOutput(std::string_view text, GumboTag context, GumboNamespaceEnum contextNamespace)
        : m_options(kGumboDefaultOptions) {
        m_options.fragment_context = context;
        m_options.fragment_namespace = contextNamespace;
        m_options.stop_on_first_error = false;
        m_options.max_errors = -1;
        m_output = gumbo_parse_with_options(&m_options, text.data(), text.size());
    }
    ~ParseOutput() {
        if (m_output) {
            gumbo_destroy_output(&m_options, m_output);
        }
    }
    ParseOutput(const ParseOutput&) = delete;
    ParseOutput& operator=(const ParseOutput&) = delete;

    const GumboOutput* get() const { return m_output; }

private:
    GumboOptions m_options;
    GumboOutput* m_output = nullptr;
};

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
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

std::unique_ptr<DomNode> convert(const GumboNode* source);

void convertChildren(const GumboVector& children, DomNode& target) {
    for (unsigned i = 0; i < children.length; ++i) {
        target.appendChild(convert(static_cast<const GumboNode*>(children.data[i])));
    }
}

std::unique_ptr<DomNode> convert(const GumboNode* source) {
    auto node = std::make_unique<DomNode>(nodeType(source->type));
    node->setParserInserted(true);
    node->setPending(true);
    switch (source->type) {
        case GUMBO_NODE_DOCUMENT:
            convertChildren(source->v.document.children, *node);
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
            convertChildren(element.children, *node);
            break;
        }
        default:
            node->setText(source->v.text.text ? source->v.text.text : "");
            node->setLine(static_cast<int>(source->v.text.start_pos.line));
            break;
    }
    return node;
}

}  // namespace

std::unique_ptr<DomNode> HtmlParser::parseDocument(std::string_view text) {
    ParseOutput output(text, GUMBO_TAG_LAST, GUMBO_NAMESPACE_HTML);
    if (!output.get()) {
        return std::make_unique<DomNode>(DomNode::Type::Document);
    }
    return convert(output.get()->document);
}

std::vector<std::unique_ptr<DomNode>> HtmlParser::parseFragment(std::string_view text, GumboTag context,
                                                                GumboNamespaceEnum contextNamespace) {
    std::vector<std::unique_ptr<DomNode>> nodes;
    ParseOutput output(text, context, contextNamespace);
    if (!output.get() || !output.get()->root) {
        return nodes;
    }
    // A fragment parse puts the written nodes under a stand-in root element.
    std::unique_ptr<DomNode> root = convert(output.get()->root);
    while (!root->children().empty()) {
        nodes.push_back(root->children().front()->detach());
    }
    return nodes;
}

}  // namespace tavix
