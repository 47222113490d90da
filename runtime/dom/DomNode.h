#pragma once

#include <gumbo.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavix {

class Node;

// One node of the document's own tree. Gumbo parses text into its own records; those are copied
// into these nodes, which the document owns and script may rearrange.
class DomNode {
public:
    enum class Type { Document, Element, Text, Whitespace, Comment, CData, Template };

    struct Attribute {
        std::string name;
        std::string value;
    };

    explicit DomNode(Type type) : m_type(type) { s_liveCount.fetch_add(1, std::memory_order_relaxed); }
    ~DomNode();
    // Nodes that exist now, in every document: what dropped trees leave.
    static size_t liveCount() { return s_liveCount.load(std::memory_order_relaxed); }
    DomNode(const DomNode&) = delete;
    DomNode& operator=(const DomNode&) = delete;

    // An element of `name` (lowered); names gumbo does not know keep the unknown tag.
    static std::unique_ptr<DomNode> makeElement(const std::string& name);

    Type type() const { return m_type; }
    bool isElement() const { return m_type == Type::Element || m_type == Type::Template; }
    GumboTag tag() const { return m_tag; }
    const std::string& tagName() const { return m_tagName; }
    GumboNamespaceEnum tagNamespace() const { return m_namespace; }
    bool isHtml(GumboTag tag) const {
        return isElement() && m_tag == tag && m_namespace == GUMBO_NAMESPACE_HTML;
    }
    void setTag(GumboTag tag, std::string name, GumboNamespaceEnum ns);

    // Text of text, whitespace, comment and CDATA nodes.
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    // 1-based line of the node's start in its source text; 0 when made by script.
    int line() const { return m_line; }
    void setLine(int line) { m_line = line; }

    // --- attributes (names stored as written by the parser, lowered by setAttribute)
    const std::vector<Attribute>& attributes() const { return m_attributes; }
    // Names compared without regard to ASCII case; null when absent.
    const std::string* attribute(const std::string& name) const;
    void setAttribute(const std::string& name, const std::string& value);
    void removeAttribute(const std::string& name);
    void appendParsedAttribute(std::string name, std::string value);

    // --- tree
    DomNode* parent() const { return m_parent; }
    const std::vector<std::unique_ptr<DomNode>>& children() const { return m_children; }
    // Index among the parent's children (kept up to date, so a walk over siblings is linear); -1
    // without a parent.
    int indexInParent() const { return m_parent ? static_cast<int>(m_index) : -1; }
    // Inserts at `index`; an index out of range appends.
    DomNode* insertChild(std::unique_ptr<DomNode> child, int index);
    DomNode* appendChild(std::unique_ptr<DomNode> child) { return insertChild(std::move(child), -1); }
    // Inserts all of `children` in order from `index` (out of range: at the end) in one step.
    void insertChildren(std::vector<std::unique_ptr<DomNode>> children, int index);
    // Takes this node out of its parent; null without one.
    std::unique_ptr<DomNode> detach();
    // Takes every child out, in order.
    std::vector<std::unique_ptr<DomNode>> takeChildren();
    // True for this node and every node above it.
    bool isInclusiveAncestorOf(const DomNode* other) const;

    // --- script side
    Node* wrapper() const { return m_wrapper; }
    // Takes over the reference the wrapper was made with (null: the wrapper is going away).
    void setWrapper(Node* wrapper) { m_wrapper = wrapper; }
    // Made by the parser from page or written text (only those scripts run when the parse
    // reaches them).
    bool parserInserted() const { return m_parserInserted; }
    void setParserInserted(bool value) { m_parserInserted = value; }
    // A script that has been run or fetched, so the parse does not start it again.
    bool started() const { return m_started; }
    void setStarted(bool value) { m_started = value; }
    // Not yet reached by the parse: hidden from queries, as in a browser that has not parsed it.
    bool pending() const { return m_pending; }
    void setPending(bool value) { m_pending = value; }
    // How many document.write steps made this node: 0 for the page's own, 1 for text a page script
    // wrote, 2 for text a written script wrote ...
    int writeDepth() const { return m_writeDepth; }
    void setWriteDepth(int depth) { m_writeDepth = depth; }

private:
    // Renumbers the children from `first` on.
    void renumberFrom(size_t first);

    Type m_type;
    GumboTag m_tag = GUMBO_TAG_UNKNOWN;
    std::string m_tagName;
    GumboNamespaceEnum m_namespace = GUMBO_NAMESPACE_HTML;
    std::string m_text;
    int m_line = 0;
    std::vector<Attribute> m_attributes;
    DomNode* m_parent = nullptr;
    std::vector<std::unique_ptr<DomNode>> m_children;
    size_t m_index = 0;
    int m_writeDepth = 0;
    Node* m_wrapper = nullptr;
    bool m_parserInserted = false;
    bool m_started = false;
    bool m_pending = false;
    static inline std::atomic<size_t> s_liveCount{0};
};

}  // namespace tavix
