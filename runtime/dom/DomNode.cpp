/*
 * Implements the document tree's node. The destructor frees a whole subtree without recursion.
 * Attributes are matched without regard to ASCII case. Insertion and removal keep each child's
 * stored index equal to its position in the parent's vector. Parents own their children through
 * unique_ptr: detach and takeChildren hand that ownership to the caller and clear the parent link,
 * so a taken node carries no pointer back into the tree.
 */
#include "runtime/dom/DomNode.h"

#include "runtime/dom/Node.h"

#include "oskit/foundation/AsciiCase.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace tavix {

DomNode::~DomNode() {
    // Pairs with the constructor's increment, so liveCount counts exactly the nodes not yet
    // destroyed.
    s_liveCount.fetch_sub(1, std::memory_order_relaxed);
    // The node holds the document's reference to its wrapper; script may keep the wrapper alive
    // longer, as an empty shell.
    if (Node* wrapper = std::exchange(m_wrapper, nullptr)) {
        wrapper->clearNode();
        wrapper->release();
    }
    // The descendants go one by one, each without children of its own by then: destroying them
    // through their owners would recurse once per level of the tree.
    std::vector<std::unique_ptr<DomNode>> pending = std::move(m_children);
    // For a chain a>b>c, pending first holds a; popping a moves b in and clears a's list, so a is
    // destroyed childless; b then yields c the same way, so the stack never deepens with the tree.
    while (!pending.empty()) {
        std::unique_ptr<DomNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_children) {
            pending.push_back(std::move(child));
        }
        node->m_children.clear();
    }
}

std::unique_ptr<DomNode> DomNode::makeElement(const std::string& name) {
    auto node = std::make_unique<DomNode>(Type::Element);
    // The stored name is lowered, so "DIV" is kept as "div" with gumbo's enum for it; an unknown
    // name keeps GUMBO_TAG_UNKNOWN but still its own text.
    std::string lower = oskit::asciiLowered(name);
    node->setTag(gumbo_tagn_enum(lower.data(), static_cast<unsigned>(lower.size())), lower,
                 GUMBO_NAMESPACE_HTML);
    return node;
}

void DomNode::setTag(GumboTag tag, std::string name, GumboNamespaceEnum ns) {
    m_tag = tag;
    m_tagName = std::move(name);
    m_namespace = ns;
}

const std::string* DomNode::attribute(const std::string& name) const {
    for (const Attribute& attribute : m_attributes) {
        // Linear scan that returns the first match; parsed names keep the parser's spelling, so
        // the comparison must ignore case.
        if (oskit::equalsIgnoringAsciiCase(attribute.name, name)) {
            return &attribute.value;
        }
    }
    return nullptr;
}

void DomNode::setAttribute(const std::string& name, const std::string& value) {
    std::string lower = oskit::asciiLowered(name);
    for (Attribute& attribute : m_attributes) {
        // An existing name has its value replaced in place and keeps its position; only a new name
        // is appended, stored lowered.
        if (oskit::equalsIgnoringAsciiCase(attribute.name, lower)) {
            attribute.value = value;
            return;
        }
    }
    m_attributes.push_back({std::move(lower), value});
}

void DomNode::removeAttribute(const std::string& name) {
    std::string lower = oskit::asciiLowered(name);
    auto found = std::find_if(m_attributes.begin(), m_attributes.end(), [&](const Attribute& attribute) {
        return oskit::equalsIgnoringAsciiCase(attribute.name, lower);
    });
    if (found != m_attributes.end()) {
        m_attributes.erase(found);
    }
}

// No duplicate check: names are stored exactly as given, unlike setAttribute.
void DomNode::appendParsedAttribute(std::string name, std::string value) {
    m_attributes.push_back({std::move(name), std::move(value)});
}

void DomNode::renumberFrom(size_t first) {
    for (size_t i = first; i < m_children.size(); ++i) {
        m_children[i]->m_index = i;
    }
}

DomNode* DomNode::insertChild(std::unique_ptr<DomNode> child, int index) {
    DomNode* raw = child.get();
    raw->m_parent = this;
    // A negative or past-the-end index appends with no renumbering. A middle insert shifts the
    // later siblings, so they are renumbered from `index`: inserting at 1 among three children
    // renumbers positions 1 to 3.
    if (index < 0 || index >= static_cast<int>(m_children.size())) {
        raw->m_index = m_children.size();
        m_children.push_back(std::move(child));
        return raw;
    }
    m_children.insert(m_children.begin() + index, std::move(child));
    renumberFrom(static_cast<size_t>(index));
    return raw;
}

void DomNode::insertChildren(std::vector<std::unique_ptr<DomNode>> children, int index) {
    const size_t at = index < 0 || index >= static_cast<int>(m_children.size()) ? m_children.size()
                                                                                : static_cast<size_t>(index);
    // Parent links are set before the move, while `children` still holds the pointers.
    for (auto& child : children) {
        child->m_parent = this;
    }
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(at),
                      std::make_move_iterator(children.begin()), std::make_move_iterator(children.end()));
    // One pass from `at` numbers the new nodes and the siblings shifted past them.
    renumberFrom(at);
}

std::unique_ptr<DomNode> DomNode::detach() {
    if (!m_parent) {
        return nullptr;
    }
    DomNode* parent = std::exchange(m_parent, nullptr);
    auto& siblings = parent->m_children;
    // Relies on m_index matching the real position, which renumberFrom keeps; the erase shifts
    // later siblings down, so they are renumbered from the freed slot.
    std::unique_ptr<DomNode> self = std::move(siblings[m_index]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(m_index));
    parent->renumberFrom(m_index);
    return self;
}

std::vector<std::unique_ptr<DomNode>> DomNode::takeChildren() {
    // A moved-from vector is only valid-but-unspecified, so clear makes it surely empty.
    std::vector<std::unique_ptr<DomNode>> children = std::move(m_children);
    m_children.clear();
    for (auto& child : children) {
        child->m_parent = nullptr;
    }
    return children;
}

bool DomNode::isInclusiveAncestorOf(const DomNode* other) const {
    // Walks up from `other`, so the cost is its depth; a node counts as its own ancestor.
    for (const DomNode* node = other; node; node = node->m_parent) {
        if (node == this) {
            return true;
        }
    }
    return false;
}

}  // namespace tavix
