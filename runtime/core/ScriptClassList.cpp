#include "runtime/core/ScriptClassList.h"

// Publishers that live in the DOM library above the core. Weak, so that a program without it
// links and simply has no such class.
__attribute__((weak)) void publishDomParserClass(JSContextRef context, JSObjectRef target);
__attribute__((weak)) void publishDomNodeClasses(JSContextRef context, JSObjectRef target);

namespace tavix {

namespace {

ScriptClassRegistration g_webglRegistration = nullptr;

void publishWebGLClasses(JSContextRef context, JSObjectRef target) {
    if (g_webglRegistration) {
        g_webglRegistration(context, target);
    }
}

// The order is fixed; each class fills in its publish function where it is built.
constexpr ScriptClassEntry kScriptClasses[] = {
    {"DomParser", true, publishDomParserClass},
    // Publishes Node, Text and the element classes of the slots below it, in their order.
    {"Node", false, publishDomNodeClasses},
    {"Text", false, nullptr},
    {"HTMLElement", false, nullptr},
    {"HTMLAnchorElement", false, nullptr},
    {"HTMLCanvasElement", false, nullptr},
    {"HTMLVideoElement", false, nullptr},
    {"HTMLInputElement", false, nullptr},
    {"HTMLTextAreaElement", false, nullptr},
    {"HTMLScriptElement", false, nullptr},
    {"Image", false, nullptr},
    {"CanvasRenderingContext2D", false, nullptr},
    {"TextInput", false, nullptr},
    {"fs", false, nullptr},
    {"WebSocket", false, nullptr},
    {"NativeAudio", false, nullptr},
    {"NativeVideo", false, nullptr},
    {"indexedDB", false, nullptr},
    {"WebGLObject", false, publishWebGLClasses},
    {"WebGLBuffer", false, nullptr},
    {"WebGLFramebuffer", false, nullptr},
    {"WebGLProgram", false, nullptr},
    {"WebGLRenderbuffer", false, nullptr},
    {"WebGLShader", false, nullptr},
    {"WebGLTexture", false, nullptr},
    {"WebGLExtension", false, nullptr},
    {"WebGLCompressedTextureETC1", false, nullptr},
    {"WebGLCompressedTexturePVRTC", false, nullptr},
    {"OES_texture_float", false, nullptr},
    {"OES_standard_derivatives", false, nullptr},
    {"WebGLRenderingContext", false, nullptr},
    {"BatchObject", false, nullptr},
    {"GLBatch", false, nullptr},
    {"NrNode", false, nullptr},
    {"NativeBitmapData", false, nullptr},
    {"NativeFilter", false, nullptr},
    {"NativeRenderBuffer", false, nullptr},
};

}  // namespace

std::span<const ScriptClassEntry> scriptClassList() {
    return kScriptClasses;
}

void setWebGLClassRegistration(ScriptClassRegistration registration) {
    g_webglRegistration = registration;
}

}  // namespace tavix
