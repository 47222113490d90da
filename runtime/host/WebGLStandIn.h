#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <string>

#include "runtime/core/CanvasContext.h"

namespace tavix {

class GLContext;

// The smallest form of the script's WebGL context until the WebGL implementation arrives: a
// `WebGLRenderingContext` object that draws on the main GL context's screen with clearColor, clear
// and viewport (through GLState). Taking it makes it the main GL context's target, so the frame's
// present rule applies to it; a clear of the screen counts as drawing.
class WebGLStandIn : public CanvasContext {
public:
    explicit WebGLStandIn(GLContext* mainContext);
    ~WebGLStandIn() override;

    void createJSObject(JSContextRef context) override;

    void clearColor(float r, float g, float b, float a);
    void clear(unsigned mask);
    void viewport(int x, int y, int width, int height);

    void resize(int, int) override {}
    std::string toDataURL() override { return {}; }
    void makeCurrent() override;
    void copyToTexture(uint32_t, uint32_t, int, uint32_t) override {}
    void copyToSubTexture(uint32_t, uint32_t, int, int, int) override {}
    CoreObject* createTexture() override { return nullptr; }

    // Puts `createWebGLContext` on the script object `tavix_native`.
    static void install(JSContextRef context, JSObjectRef tavixNative);

private:
    GLContext* m_mainContext;
};

}  // namespace tavix
