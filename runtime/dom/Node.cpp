/*
 * Gives scripts the `Node` class: five read-only properties and four methods over a wrapper's tree
 * node. Queries first resolve the node through `liveNode`, which flushes the document's written
 * text, then read the tree; mutations go to the owning DomParser with the raw wrapper arguments.
 * Results that are nodes are wrapped through `DomParser::wrapNode`, and pending children are left
 * out of `childNodes`. After `clearNode` the wrapper has no node, so getters give null or an empty
 * array and mutations do nothing.
 */
#include "runtime/dom/Node.h"

#include "runtime/core/JsConvert.h"
#include "runtime/core/Log.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/dom/DomNode.h"
#include "runtime/dom/DomParser.h"

#include <vector>

namespace tavix {

namespace {

// Null when the argument is missing or is not an object.
Node* nodeArg(JSContextRef context, size_t argc, const JSValueRef argv[], size_t index) {
    JSObjectRef object = asObject(scriptArg(context, argc, argv, index));
    return object ? privateObject<Node>(object) : nullptr;
}

// Flushes written text of the node's document first, as every query and mutation does.
DomNode* liveNode(Node* self) {
    // A wrapper whose tree node is gone, through `clearNode`, resolves to null with nothing
    // flushed.
    if (!self || !self->node()) {
        return nullptr;
    }
    if (self->document()) {
        self->document()->flushWrites();
    }
    return self->node();
}

// Gives JS null when there is no document, no node (the parent of a root, for example) or no
// wrapper from the document.
JSValueRef wrapperOrNull(JSContextRef context, DomParser* document, DomNode* node) {
    Node* wrapper = document && node ? document->wrapNode(node) : nullptr;
    return wrapper ? wrapObject(context, wrapper) : makeJsNull(context);
}

JSValueRef textOrNull(JSContextRef context, const std::string* text) {
    return text ? makeJsStringValue(context, text->c_str(), static_cast<long>(text->size()))
                : makeJsNull(context);
}

JSValueRef jsAppendChild(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                         const JSValueRef argv[], JSValueRef*) {
    Node* self = privateObject<Node>(thisObject);
    if (self && self->document()) {
        // A null reference child means appending at the end; a missing or non-Node argument is
        // passed on as null.
        self->document()->insertChild(self, nodeArg(context, argc, argv, 0), nullptr);
    }
    return makeJsUndefined(context);
}

JSValueRef jsInsertBefore(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                          const JSValueRef argv[], JSValueRef*) {
    Node* self = privateObject<Node>(thisObject);
    if (self && self->document()) {
        // The second argument is the child to insert before; when it is absent it is null, as in
        // appendChild.
        self->document()->insertChild(self, nodeArg(context, argc, argv, 0), nodeArg(context, argc, argv, 1));
    }
    return makeJsUndefined(context);
}

JSValueRef jsRemoveChild(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                         const JSValueRef argv[], JSValueRef*) {
    Node* self = privateObject<Node>(thisObject);
    if (self && self->document()) {
        self->document()->removeChild(self, nodeArg(context, argc, argv, 0));
    }
    return makeJsUndefined(context);
}

JSValueRef jsContains(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                      const JSValueRef argv[], JSValueRef*) {
    Node* self = privateObject<Node>(thisObject);
    if (!self) {
        // Undefined only when `this` is not a Node; a wrapper without a tree node, on either side,
        // gives false.
        return makeJsUndefined(context);
    }
    DomNode* node = liveNode(self);
    Node* other = nodeArg(context, argc, argv, 0);
    // Direct children only, as the adapter scripts expect.
    return makeJsBool(context, node && other && other->node() && other->node()->parent() == node);
}

JSValueRef getChildNodes(JSContextRef context, JSObjectRef thisObject, JSStringRef, JSValueRef*) {
    Node* self = privateObject<Node>(thisObject);
    if (!self) {
        return makeJsUndefined(context);
    }
    std::vector<JSValueRef> wrappers;
    DomNode* node = liveNode(self);
    // Only elements list children; a text node, or a wrapper without a node, gives an empty array.
    if (node && node->type() == DomNode::Type::Element && self->document()) {
        for (const auto& child : node->children()) {
            // Pending children, and any child the document gives no wrapper, are skipped.
            Node* wrapper = child->pending() ? nullptr : self->document()->wrapNode(child.get());
            if (wrapper) {
                wrappers.push_back(wrapObject(context, wrapper));
            }
        }
    }
    JSObjectRef array = makeJsArray(context, wrappers.size(), wrappers.data());
    // Undefined if the array cannot be made.
    return array ? array : makeJsUndefined(context);
}

JSValueRef getInnerText(JSContextRef context, JSObjectRef thisObject, JSStringRef, JSValueRef*) {
    Node* self = privateObject<Node>(thisObject);
    if (!self) {
        return makeJsUndefined(context);
    }
    DomNode* node = liveNode(self);
    if (node && node->isElement()) {
        for (const auto& child : node->children()) {
            // Only the first direct text child counts: in `<p>a<b>b</b>c</p>`, the `p` gives "a".
            if (child->type() == DomNode::Type::Text) {
                return textOrNull(context, &child->text());
            }
        }
    }
    return makeJsNull(context);
}

JSValueRef getContent(JSContextRef context, JSObjectRef thisObject, JSStringRef, JSValueRef*) {
    Node* self = privateObject<Node>(thisObject);
    if (!self) {
        return makeJsUndefined(context);
    }
    DomNode* node = liveNode(self);
    // The raw value of the `content` attribute, null when the element lacks it or the node is not
    // an element.
    return textOrNull(context, node && node->isElement() ? node->attribute("content") : nullptr);
}

JSValueRef getNodeValue(JSContextRef context, JSObjectRef thisObject, JSStringRef, JSValueRef*) {
    Node* self = privateObject<Node>(thisObject);
    if (!self) {
        return makeJsUndefined(context);
    }
    DomNode* node = liveNode(self);
    // The text of a text node; any other kind of node gives null.
    return textOrNull(context, node && node->type() == DomNode::Type::Text ? &node->text() : nullptr);
}

JSValueRef getParentNode(JSContextRef context, JSObjectRef thisObject, JSStringRef, JSValueRef*) {
    Node* self = privateObject<Node>(thisObject);
    if (!self) {
        return makeJsUndefined(context);
    }
    DomNode* node = liveNode(self);
    // A root, whose parent is null, gives null.
    return wrapperOrNull(context, self->document(), node ? node->parent() : nullptr);
}

constexpr JSStaticValue kNodeValues[] = {
    {"childNodes", getChildNodes, nullptr, kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete},
    {"innerText", getInnerText, nullptr, kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete},
    {"content", getContent, nullptr, kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete},
    {"nodeValue", getNodeValue, nullptr, kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete},
    {"parentNode", getParentNode, nullptr, kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete},
    {nullptr, nullptr, nullptr, 0},
};

constexpr JSStaticFunction kNodeFunctions[] = {
    {"appendChild", jsAppendChild, kJSPropertyAttributeDontDelete},
    {"insertBefore", jsInsertBefore, kJSPropertyAttributeDontDelete},
    {"removeChild", jsRemoveChild, kJSPropertyAttributeDontDelete},
    {"contains", jsContains, kJSPropertyAttributeDontDelete},
    {nullptr, nullptr, 0},
};

}  // namespace

// Neither pointer is owned; both are cleared together by `clearNode`.
Node::Node(DomParser* document, DomNode* node) : m_document(document), m_node(node) {}

Node::~Node() {
    if (m_node) {
        // Unlinks the tree node from this wrapper so that it does not point at a destroyed object.
        m_node->setWrapper(nullptr);
    }
}

void Node::createJSObject(JSContextRef context) {
    makeWrapper(context, wrapperClass(), this);
}

void Node::wrapperCollected() {
    // The document is told only when no script object is left and both links still stand.
    if (m_document && m_node && !wrapper()) {
        m_document->nodeWrapperCollected(m_node);
    }
}

void Node::afterWrappersCollected() {
    if (m_document) {
        // Dropped trees are freed after the collection round, not from inside each wrapper's
        // notice.
        m_document->freeDroppedTrees();
    }
}

void Node::clearNode() {
    m_node = nullptr;
    m_document = nullptr;
}

// Made on first use and shared by every Node wrapper of the process.
JSClassRef Node::scriptClass() {
    static JSClassRef jsClass = makeScriptClass("Node", kNodeValues, kNodeFunctions);
    return jsClass;
}

void Node::publish(JSContextRef context, JSObjectRef target) {
    // Published under the name `Node` with `throwNotConstructor` as its constructor callback.
    registerClass(context, target, scriptClass(), "Node", throwNotConstructor);
}

}  // namespace tavix
