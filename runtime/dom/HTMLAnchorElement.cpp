/*
 * Gives anchors their script class, built on HTMLElement's with no values or functions of its own,
 * and publishes it; script cannot construct one.
 */
#include "runtime/dom/HTMLAnchorElement.h"

#include "runtime/core/ScriptBinding.h"

namespace tavix {

JSClassRef HTMLAnchorElement::scriptClass() {
    static JSClassRef jsClass =
        makeScriptClass("HTMLAnchorElement", nullptr, nullptr, HTMLElement::scriptClass());
    return jsClass;
}

void HTMLAnchorElement::publish(JSContextRef context, JSObjectRef target) {
    registerClass(context, target, scriptClass(), "HTMLAnchorElement", throwNotConstructor);
}

}  // namespace tavix
