#pragma once

#include "runtime/dom/HTMLElement.h"

namespace tavix {

// The wrapper of a script element (script class `HTMLScriptElement`). Scripts that script
// inserts are loaded by the adapter's own "onAddToDocument" method on the wrapper.
class HTMLScriptElement : public HTMLElement {
public:
    using HTMLElement::HTMLElement;

    void onAddToDocument() override;

    static JSClassRef scriptClass();
    static void publish(JSContextRef context, JSObjectRef target);

protected:
    JSClassRef wrapperClass() const override { return scriptClass(); }
};

}  // namespace tavix
