#pragma once

#include <GLES2/gl2.h>

#include "oskit/gl/Objects.h"

namespace oskit::ui {

// Draws the view layer (a premultiplied cairo ARGB32 picture) over the bound framebuffer with GL:
// one texture, one textured quad blended with premultiplied alpha. Made, used and destroyed with
// the same context (or one of its sharegroup) current. Puts back the GL state it changes, so the
// game's own GL state tracking stays right (on a lent context its owner does that).
class LayerCompositor {
public:
    LayerCompositor();
    ~LayerCompositor();
    LayerCompositor(const LayerCompositor&) = delete;
    LayerCompositor& operator=(const LayerCompositor&) = delete;

    // New pixels: `width` × `height`, `stride` bytes a row, top row first, cairo's ARGB32 layout.
    void upload(const unsigned char* pixels, int width, int height, int stride);
    // Draws the last upload over (0, 0, width, height) of the bound framebuffer: the viewport is
    // set here, as GL content drawn before it on a lent context may have left another.
    void draw(int width, int height);
    bool hasLayer() const { return m_width > 0; }

private:
    gl::Texture m_texture;
    gl::Buffer m_quad;
    GLuint m_program = 0;
    GLint m_samplerLocation = -1;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace oskit::ui
