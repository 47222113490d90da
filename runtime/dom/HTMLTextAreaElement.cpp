/*
 * Binds the script class `HTMLTextAreaElement` with no members of its own; it derives from
 * HTMLElement's class and is built once on first use.
 */
#include "runtime/dom/HTMLTextAreaElement.h"

#include "runtime/core/ScriptBinding.h"

namespace tavix {

JSClassRef HTMLTextAreaElement::scriptClass() {
    static JSClassRef jsClass =
        makeScriptClass("HTMLTextAreaElement", nullptr, nullptr, HTMLElement::scriptClass());
    return jsClass;
}

void HTMLTextAreaElement::publish(JSContextRef context, JSObjectRef target) {
    registerClass(context, target, scriptClass(), "HTMLTextAreaElement", throwNotConstructor);
}

}  // namespace tavix
