/*
 * Binds the script class `HTMLVideoElement` with no members of its own; it derives from
 * HTMLElement's class and is built once on first use.
 */
#include "runtime/dom/HTMLVideoElement.h"

#include "runtime/core/ScriptBinding.h"

namespace tavix {

JSClassRef HTMLVideoElement::scriptClass() {
    static JSClassRef jsClass =
        makeScriptClass("HTMLVideoElement", nullptr, nullptr, HTMLElement::scriptClass());
    return jsClass;
}

void HTMLVideoElement::publish(JSContextRef context, JSObjectRef target) {
    registerClass(context, target, scriptClass(), "HTMLVideoElement", throwNotConstructor);
}

}  // namespace tavix
