#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

// The static function table of the script class `WebGLRenderingContext` (null-terminated).
const JSStaticFunction* webGLRenderingContextFunctions();

// Context attribute flags from a script attribute object: alpha, antialias and depth unless given
// as false, stencil only when given as true; 7 without an object.
int webGLAttributeFlags(JSContextRef context, JSValueRef attributes);

// Puts `createWebGLContext([attributes])` on `tavix_native`: a WebGL context without a canvas
// element, drawing to the screen, until canvas elements hand out their own.
void installCreateWebGLContext(JSContextRef context, JSObjectRef tavixNative);

}  // namespace tavix
