/*
 * Binds the script class `HTMLElement`, which derives from Node's class, with the read-only
 * accessors `tagName` and `attributes` and the methods getAttribute, setAttribute, removeAttribute
 * and getBoundingClientRect. Each callback takes the wrapper from `this` with privateObject, then
 * goes through elementOf, which calls the document's flushWrites before it reads the node, so
 * every read and write acts on the tree after pending written text. A null wrapper, a missing node
 * or a non-element node turns each call into a no-op or an undefined or null result instead of an
 * error. getBoundingClientRect reads no layout: it reports the window's inner size placed at the
 * origin. The class is built once, on the first call of scriptClass, and publish registers it on a
 * target object.
 */
#include "runtime/dom/HTMLElement.h"

#include "oskit/foundation/AsciiCase.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/dom/DomEnvironment.h"
#include "runtime/dom/DomNode.h"
#include "runtime/dom/DomParser.h"

#include <vector>

namespace tavix {

namespace {

// The element behind `this` after written text was flushed; null for a wrapper without one.
DomNode* elementOf(HTMLElement* self) {
    // A null wrapper and a wrapper with no node both give null, so every caller handles them by
    // one check.
    if (!self || !self->node()) {
        return nullptr;
    }
    // A wrapper without a document skips the flush and reads the node as it stands.
    if (self->document()) {
        self->document()->flushWrites();
    }
    // Text, comment and other non-element nodes also give null, so the callers treat them as a
    // missing element.
    return self->node()->isElement() ? self->node() : nullptr;
}

// The argument at `index`, as scriptArg gives it, converted by jsValueToStdString.
std::string elementTextArg(JSContextRef context, size_t argc, const JSValueRef argv[], size_t index) {
    return jsValueToStdString(scriptArg(context, argc, argv, index));
}

JSValueRef jsGetAttribute(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                          const JSValueRef argv[], JSValueRef*) {
    auto* self = privateObject<HTMLElement>(thisObject);
    // No wrapper gives undefined, while a missing element or a missing attribute gives null below.
    if (!self) {
        return makeJsUndefined(context);
    }
    DomNode* element = elementOf(self);
    const std::string* value = element ? element->attribute(elementTextArg(context, argc, argv, 0)) : nullptr;
    return value ? makeJsStringValue(context, value->c_str(), static_cast<long>(value->size()))
                 : makeJsNull(context);
}

JSValueRef jsSetAttribute(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                          const JSValueRef argv[], JSValueRef*) {
    if (DomNode* element = elementOf(privateObject<HTMLElement>(thisObject))) {
        element->setAttribute(elementTextArg(context, argc, argv, 0), elementTextArg(context, argc, argv, 1));
    }
    return makeJsUndefined(context);
}

JSValueRef jsRemoveAttribute(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                             const JSValueRef argv[], JSValueRef*) {
    if (DomNode* element = elementOf(privateObject<HTMLElement>(thisObject))) {
        element->removeAttribute(elementTextArg(context, argc, argv, 0));
    }
    return makeJsUndefined(context);
}

JSValueRef jsGetBoundingClientRect(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t,
                                   const JSValueRef[], JSValueRef*) {
    auto* self = privateObject<HTMLElement>(thisObject);
    if (!self) {
        return makeJsUndefined(context);
    }
    DomEnvironment* environment = DomEnvironment::current();
    // With no node or no current environment every member is 0; otherwise an 800 by 600 window
    // gives width 800, height 600, right 800 and bottom 600, with x, y, left and top 0.
    bool sized = self->node() && environment;
    double width = sized ? environment->windowInnerWidth() : 0;
    double height = sized ? environment->windowInnerHeight() : 0;
    const struct {
        const char* name;
        double value;
    } members[] = {{"x", 0},    {"y", 0},   {"width", width}, {"height", height},
                   {"left", 0}, {"top", 0}, {"right", width}, {"bottom", height}};
    // A new plain object on each call, so two calls never return the same object.
    JSObjectRef rect = makePlainObject(context);
    for (const auto& member : members) {
        setNamedProperty(context, rect, member.name, makeJsNumber(context, member.value));
    }
    return rect;
}

JSValueRef getAttributes(JSContextRef context, JSObjectRef thisObject, JSStringRef, JSValueRef*) {
    DomNode* element = elementOf(privateObject<HTMLElement>(thisObject));
    if (!element) {
        return makeJsUndefined(context);
    }
    // Entries follow the order of the element's attributes; each read builds a new array of new
    // entry objects.
    std::vector<JSValueRef> entries;
    for (const DomNode::Attribute& attribute : element->attributes()) {
        JSObjectRef entry = makePlainObject(context);
        setNamedProperty(context, entry, "nodeName", makeJsStringValue(context, attribute.name.c_str()));
        setNamedProperty(context, entry, "nodeValue", makeJsStringValue(context, attribute.value.c_str()));
        entries.push_back(entry);
    }
    JSObjectRef array = makeJsArray(context, entries.size(), entries.data());
    // When the array cannot be made, script sees undefined.
    return array ? array : makeJsUndefined(context);
}

// The tag name as browsers give it: upper case for HTML elements, as written for others.
JSValueRef getTagName(JSContextRef context, JSObjectRef thisObject, JSStringRef, JSValueRef*) {
    DomNode* element = elementOf(privateObject<HTMLElement>(thisObject));
    if (!element) {
        return makeJsUndefined(context);
    }
    std::string name = element->tagName();
    // An HTML "div" gives "DIV"; an element of another namespace, such as an svg child, keeps its
    // stored spelling.
    if (element->tagNamespace() == GUMBO_NAMESPACE_HTML) {
        name = oskit::asciiUppered(name);
    }
    return makeJsStringValue(context, name.c_str(), static_cast<long>(name.size()));
}

// Both tables end with an all-null entry that marks where the list stops.
constexpr JSStaticValue kElementValues[] = {
    {"tagName", getTagName, nullptr, kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete},
    {"attributes", getAttributes, nullptr, kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete},
    {nullptr, nullptr, nullptr, 0},
};

constexpr JSStaticFunction kElementFunctions[] = {
    {"getAttribute", jsGetAttribute, kJSPropertyAttributeDontDelete},
    {"setAttribute", jsSetAttribute, kJSPropertyAttributeDontDelete},
    {"removeAttribute", jsRemoveAttribute, kJSPropertyAttributeDontDelete},
    {"getBoundingClientRect", jsGetBoundingClientRect, kJSPropertyAttributeDontDelete},
    {nullptr, nullptr, 0},
};

}  // namespace

JSClassRef HTMLElement::scriptClass() {
    // Built once, on the first call, as a function-local static.
    static JSClassRef jsClass = makeScriptClass("HTMLElement", kElementValues, kElementFunctions, Node::scriptClass());
    return jsClass;
}

void HTMLElement::publish(JSContextRef context, JSObjectRef target) {
    // Registered under the name "HTMLElement", with throwNotConstructor as its constructor
    // callback.
    registerClass(context, target, scriptClass(), "HTMLElement", throwNotConstructor);
}

}  // namespace tavix
