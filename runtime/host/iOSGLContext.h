#pragma once

#include "runtime/render/gl/GLContext.h"

namespace tavix {

class EAGLLayer;

// The view's main GL context. Its screen storage is a colour buffer of the view's pixel size plus a
// depth 24 / stencil 8 renderbuffer. The colour buffer is a texture rather than a renderbuffer:
// GLES2 cannot sample a renderbuffer, and present copies the picture to the window by drawing it.
class iOSGLContext : public GLContext {
public:
    iOSGLContext();
    ~iOSGLContext() override;

    // Gives the colour buffer the layer's size and sizes the depth-stencil renderbuffer to match.
    void setupScreenStorage(EAGLLayer* layer);
    void present() override;

    GLuint colorBuffer() const { return m_colorBuffer; }
    int storageWidth() const { return m_storageWidth; }
    int storageHeight() const { return m_storageHeight; }
    EAGLLayer* layer() const { return m_layer; }

private:
    void createRenderbuffers();

    GLuint m_colorBuffer = 0;
    EAGLLayer* m_layer = nullptr;
    int m_storageWidth = 0;
    int m_storageHeight = 0;
};

}  // namespace tavix
