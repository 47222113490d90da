#pragma once

#include "runtime/dom/HTMLElement.h"

namespace tavix {

// The wrapper of a video element (script class `HTMLVideoElement`).
class HTMLVideoElement : public HTMLElement {
public:
    using HTMLElement::HTMLElement;

    static JSClassRef scriptClass();
    static void publish(JSContextRef context, JSObjectRef target);

protected:
    JSClassRef wrapperClass() const override { return scriptClass(); }
};

}  // namespace tavix
