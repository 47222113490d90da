#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

// The fifteen WebGL script classes, in the order registerWebGLClasses registers them.
enum class WebGLClass {
    Object,
    Buffer,
    Framebuffer,
    Program,
    Renderbuffer,
    Shader,
    Texture,
    Extension,
    CompressedTextureETC1,
    CompressedTexturePVRTC,
    TextureFloat,
    StandardDerivatives,
    RenderingContext,
    BatchObject,
    GLBatch,
    Count,
};

// The class reference, made (with its parents) on first use and kept for the process.
JSClassRef webglScriptClass(WebGLClass which);

// Makes every WebGL class and, with a target object, sets each constructor on it under the class
// name. The engine calls it with `tavix_native`.
void registerWebGLClasses(JSContextRef context, JSObjectRef target);

// Hands registerWebGLClasses to the engine's class list, so every later engine init publishes the
// classes. Idempotent.
void installWebGLClasses();

}  // namespace tavix
