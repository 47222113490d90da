/*
 * Keeps a fixed table of script class slots that libraries fill with publish functions before the
 * engine starts, and that the engine walks in table order. Only the DomParser slot is marked to be
 * skipped in a mini game. Filling a slot searches for its name and overwrites whatever function
 * was there, so a second install for the same name replaces the first.
 */
#include "runtime/core/ScriptClassList.h"

#include <cstring>

namespace tavix {

namespace {

// The order is fixed; each library installs its publish function into its slot.
ScriptClassEntry g_scriptClasses[] = {
    {"DomParser", true, nullptr},
    // Publishes Node, Text and the element classes of the slots below it, in their order.
    {"Node", false, nullptr},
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
    // Publishes the fourteen WebGL classes below it too.
    {"WebGLObject", false, nullptr},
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

// The span covers every slot, including those whose publish is still null, so readers must skip
// the empty ones.
std::span<const ScriptClassEntry> scriptClassList() {
    return g_scriptClasses;
}

// Names are compared with strcmp, so slotName must be a non-null, NUL-terminated string; the first
// slot with that name wins.
bool setScriptClassPublisher(const char* slotName, ScriptClassRegistration publish) {
    for (ScriptClassEntry& entry : g_scriptClasses) {
        if (std::strcmp(entry.name, slotName) == 0) {
            entry.publish = publish;
            return true;
        }
    }
    // For an unknown name the table is left unchanged.
    return false;
}

void setWebGLClassRegistration(ScriptClassRegistration registration) {
    // "WebGLObject" is a slot in the table, so this lookup finds it, and the boolean result is
    // dropped.
    setScriptClassPublisher("WebGLObject", registration);
}

}  // namespace tavix
