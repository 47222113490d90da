#pragma once

#include <GLES2/gl2.h>

namespace tavix {

// What the view's main GL context needs of the surface it draws for: the drawable's pixel size,
// and a way to put a finished picture (a colour texture of the context's share group) on screen.
class EAGLLayer {
public:
    virtual ~EAGLLayer() = default;
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;
    // Shows the texture (width x height pixels, bottom row first as GL keeps it); false on failure.
    virtual bool presentTexture(GLuint texture, int width, int height) = 0;
    // The depth and stencil storage need not survive a present.
    virtual bool discardFramebufferSupported() const { return false; }
};

}  // namespace tavix
