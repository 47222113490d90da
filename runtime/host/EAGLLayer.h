#pragma once

#include <GLES2/gl2.h>

namespace tavix {

// What the view's main GL context needs of the surface it draws for: the drawable's pixel size,
// and a way to put a finished picture (a colour texture of the context's share group) on screen,
// or the window's own storage to draw into where that needs no copy.
class EAGLLayer {
public:
    virtual ~EAGLLayer() = default;
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;
    // Shows the texture (width x height pixels, bottom row first as GL keeps it); false on failure.
    virtual bool presentTexture(GLuint texture, int width, int height) = 0;
    // The window's colour storage `index` (0 up) when the picture may be drawn straight into it
    // now, so presenting it needs no copy: a renderbuffer of the share group of the drawable's
    // size. 0 when it may not (the surface does not cover the window, something is drawn over the
    // picture, the window has no such storage).
    virtual GLuint windowStorage(int index) { return (void)index, 0; }
    // The window storage the window shows now.
    virtual int shownWindowStorage() const { return 0; }
    // The window storage to draw a new picture into: not the shown one, and read longest ago.
    virtual int nextWindowStorage() const { return 1 - shownWindowStorage(); }
    // Whether the window may still be reading window storage `index` (drawing into it would wait).
    virtual bool windowStorageBusy(int index) const { return (void)index, false; }
    // Waits until the window has read window storage `index`, to read it in its turn.
    virtual void finishReadingWindowStorage(int index) { (void)index; }
    // Shows window storage `index`, drawn straight into; false on failure.
    virtual bool presentWindowStorage(int index) { return (void)index, false; }
    // The depth and stencil storage need not survive a present.
    virtual bool discardFramebufferSupported() const { return false; }
};

}  // namespace tavix
