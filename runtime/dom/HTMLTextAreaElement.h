#pragma once

#include "runtime/dom/HTMLElement.h"

namespace tavix {

// The wrapper of a textarea element (script class `HTMLTextAreaElement`).
class HTMLTextAreaElement : public HTMLElement {
public:
    using HTMLElement::HTMLElement;

    static JSClassRef scriptClass();
    static void publish(JSContextRef context, JSObjectRef target);

protected:
    JSClassRef wrapperClass() const override { return scriptClass(); }
};

}  // namespace tavix
