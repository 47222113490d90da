/*
 * Registers two native script functions: createCanvas makes a canvas element and returns its
 * wrapper, and getContext returns the wrapped context of a canvas, or null.
 */
#include "runtime/dom/CanvasScriptFunctions.h"

#include "runtime/core/CanvasContext.h"
#include "runtime/core/TavixNativeCall.h"
#include "runtime/core/TavixNativeObject.h"
#include "runtime/core/WrapperRegistry.h"
#include "runtime/dom/HTMLCanvasElement.h"

namespace tavix {

namespace {

JSValueRef createCanvas(const TavixNativeCall& call) {
    // adopt takes over the reference that create returns, so this function's hold on the canvas
    // ends when it returns.
    ObjectRef<HTMLCanvasElement> canvas =
        ObjectRef<HTMLCanvasElement>::adopt(HTMLCanvasElement::create(call.boolean(0)));
    return wrapObject(call.context(), canvas.get());
}

JSValueRef getContext(const TavixNativeCall& call) {
    // Only a canvas element is ever treated as one; anything else gets null.
    ObjectRef<CoreObject> object = call.object(0);
    auto* canvas = dynamic_cast<HTMLCanvasElement*>(object.get());
    // Argument 1 is the context kind and argument 2 the attribute bits; no context from the canvas
    // also gives null.
    CanvasContext* context = canvas ? canvas->getContext(call.int32(1), call.int32(2)) : nullptr;
    return context ? wrapObject(call.context(), context) : call.nullResult();
}

}  // namespace

void installCanvasScriptFunctions() {
    TavixNativeObject::install("createCanvas", tavixNativeCallback<createCanvas>);
    TavixNativeObject::install("getContext", tavixNativeCallback<getContext>);
}

}  // namespace tavix
