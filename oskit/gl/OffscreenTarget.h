#pragma once

#include <GLES2/gl2.h>

#include "oskit/gl/Objects.h"

namespace oskit::gl {

// A framebuffer object with an RGBA8 colour renderbuffer and a packed depth 24 / stencil 8
// renderbuffer (GL_OES_packed_depth_stencil; separate depth 16 and stencil 8 where the driver lacks
// it): the screen of a headless window. Made, resized, used and destroyed with the same context
// current (framebuffer objects are not shared between contexts).
class OffscreenTarget {
public:
    // Throws GLError when the framebuffer is not complete.
    OffscreenTarget(int width, int height);

    GLuint framebuffer() const { return m_framebuffer.id(); }
    GLuint colorRenderbuffer() const { return m_color.id(); }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // New storage of the given size (the contents are undefined afterwards). Restores the previous
    // framebuffer and renderbuffer bindings.
    void resize(int width, int height);
    // Colour storage without alpha (reads give alpha one), where the driver has 8-bit RGB; whether
    // the storage is opaque now. New storage, as resize makes.
    bool setOpaque(bool opaque);
    bool isOpaque() const { return m_opaque; }

private:
    Framebuffer m_framebuffer;
    Renderbuffer m_color;
    Renderbuffer m_depthStencil;
    Renderbuffer m_stencil;  // only without packed depth-stencil
    int m_width = 0;
    int m_height = 0;
    bool m_opaque = false;
};

}  // namespace oskit::gl
