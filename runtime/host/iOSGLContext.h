#pragma once

#include <cstdint>

#include "runtime/host/FramebufferBlit.h"
#include "runtime/render/gl/GLContext.h"

namespace tavix {

class EAGLLayer;

// The view's main GL context. Its screen storage is a colour buffer of the view's pixel size plus a
// renderbuffer with the depth and stencil buffers its target asks for (both without a target). The colour buffer is a texture rather than a renderbuffer:
// GLES2 cannot sample a renderbuffer, and present copies the picture to the window by drawing it.
// Where the layer lends the window's own storage, the screen draws into that instead and present
// copies nothing, so it need not wait for the picture to be drawn.
class iOSGLContext : public GLContext {
public:
    iOSGLContext();
    ~iOSGLContext() override;

    // Gives the colour buffer the layer's size and sizes the depth-stencil renderbuffer to match.
    void setupScreenStorage(EAGLLayer* layer);
    // Chooses what the frame about to start draws into, before the frame's clear (`clearing`: the
    // picture is cleared for it): straight into the window's storage when the layer lends it (the
    // layer's next storage when the frame starts a new picture, so the window keeps the last one
    // until this one is presented, or when the window may still be reading the storage drawn
    // last), else the colour texture. A kept picture moves along.
    void prepareFrame(bool clearing);
    void present() override;
    // The window storage the screen draws into, -1 for the colour texture.
    int windowStorage() const { return m_windowStorage; }

    GLuint colorBuffer() const { return m_colorBuffer; }
    int storageWidth() const { return m_storageWidth; }
    int storageHeight() const { return m_storageHeight; }
    // Changes with each new screen storage (its picture is then undefined).
    std::uint64_t storageVersion() const { return m_storageVersion; }
    EAGLLayer* layer() const { return m_layer; }

protected:
    void targetChanged() override;
    // Draws the new picture into the storage the window does not show, so the window keeps the
    // last one until this one is presented.
    void startNewPicture() override;
    // A window storage is read by one reader at a time: the window's own read comes first.
    void readingPresentedPicture() override;

private:
    void createRenderbuffers();
    // Gives the depth-stencil renderbuffer the storage size and what the target asks for, with the
    // default framebuffer bound.
    void allocScreenDepthStencil();
    // Attaches window storage `index` (the renderbuffer `name`), or the colour texture for -1, as
    // the screen's colour; with `keepPicture` the picture is copied across.
    void useColorStorage(int index, GLuint name, bool keepPicture);

    GLuint m_colorBuffer = 0;
    // The picture moves between the texture and the window's storage by a blit; without one it
    // stays in the texture.
    BlitFramebufferFunction m_blitFramebuffer = nullptr;
    std::uint64_t m_storageVersion = 0;
    int m_windowStorage = -1;
    GLuint m_windowStorageName = 0;
    EAGLLayer* m_layer = nullptr;
    int m_storageWidth = 0;
    int m_storageHeight = 0;
};

}  // namespace tavix
