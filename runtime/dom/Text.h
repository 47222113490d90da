#pragma once

#include "runtime/dom/Node.h"

namespace tavix {

// The wrapper of a text node (script class `Text`).
class Text : public Node {
public:
    using Node::Node;

    static JSClassRef scriptClass();
    static void publish(JSContextRef context, JSObjectRef target);

protected:
    JSClassRef wrapperClass() const override { return scriptClass(); }
};

}  // namespace tavix
