#pragma once

#include "runtime/dom/Node.h"

namespace tavix {

// The wrapper of an element of any tag without a class of its own (script class `HTMLElement`),
// and the base of the element classes: attributes and the bounding rectangle.
class HTMLElement : public Node {
public:
    using Node::Node;

    static JSClassRef scriptClass();
    static void publish(JSContextRef context, JSObjectRef target);

protected:
    JSClassRef wrapperClass() const override { return scriptClass(); }
};

}  // namespace tavix
