/*
 * Gives text nodes their script class `Text`, built once on Node's class, and registers it on a
 * target with construction refused.
 */
#include "runtime/dom/Text.h"

#include "runtime/core/ScriptBinding.h"

namespace tavix {

JSClassRef Text::scriptClass() {
    static JSClassRef jsClass = makeScriptClass("Text", nullptr, nullptr, Node::scriptClass());
    return jsClass;
}

void Text::publish(JSContextRef context, JSObjectRef target) {
    registerClass(context, target, scriptClass(), "Text", throwNotConstructor);
}

}  // namespace tavix
