#include "runtime/dom/DomNode.h"

#include "runtime/dom/Node.h"

#include <strings.h>
#include <algorithm>
#include <utility>

namespace tavix {

namespace {

std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

DomNode::~DomNode() {
    // The node holds the document's reference to its wrapper; script may keep the wrapper alive
    // longer, as an empty shell.
    if (Node* wrapper = std::exchange(m_wrapper, nullptr)) {
        wrapper->clearNode();
        wrapper->release();
    }
}

std::unique_ptr<DomNode> DomNode::makeElement(const std::string& name) {
    auto node = std::make_unique<DomNode>(Type::Element);
    std::string lower = lowered(name);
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
        if (strcasecmp(attribute.name.c_str(), name.c_str()) == 0) {
            return &attribute.value;
        }
    }
    return nullptr;
}

void DomNode::setAttribute(const std::string& name, const std::string& value) {
    std::string lower = lowered(name);
    for (Attribute& attribute : m_attributes) {
        if (strcasecmp(attribute.name.c_str(), lower.c_str()) == 0) {
            attribute.value = value;
            return;
        }
    }
    m_attributes.push_back({std::move(lower), value});
}

void DomNode::removeAttribute(const std::string& name) {
    std::string lower = lowered(name);
    auto found = std::find_if(m_attributes.begin(), m_attributes.end(), [&](const Attribute& attribute) {
        return strcasecmp(attribute.name.c_str(), lower.c_str()) == 0;
    });
    if (found != m_attributes.end()) {
        m_attributes.erase(found);
    }
}

void DomNode::appendParsedAttribute(std::string name, std::string value) {
    m_attributes.push_back({std::move(name), std::move(value)});
}

int DomNode::indexInParent() const {
    if (!m_parent) {
        return -1;
    }
    const auto& siblings = m_parent->m_children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

DomNode* DomNode::insertChild(std::unique_ptr<DomNode> child, int index) {
    DomNode* raw = child.get();
    raw->m_parent = this;
    if (index < 0 || index >= static_cast<int>(m_children.size())) {
        m_children.push_back(std::move(child));
    } else {
        m_children.insert(m_children.begin() + index, std::move(child));
    }
    return raw;
}

std::unique_ptr<DomNode> DomNode::detach() {
    int index = indexInParent();
    if (index < 0) {
        return nullptr;
    }
    auto& siblings = m_parent->m_children;
    std::unique_ptr<DomNode> self = std::move(siblings[index]);
    siblings.erase(siblings.begin() + index);
    m_parent = nullptr;
    return self;
}

bool DomNode::isInclusiveAncestorOf(const DomNode* other) const {
    for (const DomNode* node = other; node; node = node->m_parent) {
        if (node == this) {
            return true;
        }
    }
    return false;
}

}  // namespace tavix
