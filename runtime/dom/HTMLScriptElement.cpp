/*
 * Binds the script class `HTMLScriptElement`, derived from HTMLElement's class, and forwards each
 * onAddToDocument call to the wrapper's script method of that name, with no arguments.
 */
#include "runtime/dom/HTMLScriptElement.h"

#include "runtime/core/ScriptBinding.h"

namespace tavix {

void HTMLScriptElement::onAddToDocument() {
    CoreObject::callMethod(this, VariantUndefined, "onAddToDocument", 0, nullptr);
}

JSClassRef HTMLScriptElement::scriptClass() {
    static JSClassRef jsClass =
        makeScriptClass("HTMLScriptElement", nullptr, nullptr, HTMLElement::scriptClass());
    return jsClass;
}

void HTMLScriptElement::publish(JSContextRef context, JSObjectRef target) {
    registerClass(context, target, scriptClass(), "HTMLScriptElement", throwNotConstructor);
}

}  // namespace tavix
