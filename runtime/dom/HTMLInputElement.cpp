/*
 * Binds the script class `HTMLInputElement` with no members of its own; it derives from
 * HTMLElement's class and is built once on first use.
 */
#include "runtime/dom/HTMLInputElement.h"

#include "runtime/core/ScriptBinding.h"

namespace tavix {

JSClassRef HTMLInputElement::scriptClass() {
    static JSClassRef jsClass =
        makeScriptClass("HTMLInputElement", nullptr, nullptr, HTMLElement::scriptClass());
    return jsClass;
}

void HTMLInputElement::publish(JSContextRef context, JSObjectRef target) {
    registerClass(context, target, scriptClass(), "HTMLInputElement", throwNotConstructor);
}

}  // namespace tavix
