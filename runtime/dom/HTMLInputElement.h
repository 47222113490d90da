#pragma once

#include "runtime/dom/HTMLElement.h"

namespace tavix {

// The wrapper of an input element (script class `HTMLInputElement`).
class HTMLInputElement : public HTMLElement {
public:
    using HTMLElement::HTMLElement;

    static JSClassRef scriptClass();
    static void publish(JSContextRef context, JSObjectRef target);

protected:
    JSClassRef wrapperClass() const override { return scriptClass(); }
};

}  // namespace tavix
