#pragma once

#include <GLES2/gl2.h>

namespace tavix {

class DrawingBufferProgram;

// Where the canvas lies on the screen, in pixels (the screen metrics the blit reads).
struct DrawingBufferScreen {
    int physicalWidth = 0;
    int physicalHeight = 0;
    float canvasOffsetX = 0;
    // GL's row of the canvas's lower edge (the same as the top inset when no height is styled).
    float canvasOffsetY = 0;
    // The canvas's styled size in screen pixels; 0 insets the screen by the offset on both sides.
    float canvasWidth = 0;
    float canvasHeight = 0;
};

// Blits one canvas texture onto the whole default framebuffer of the main GL context, inset by the
// canvas origin offset on each side. All GL calls go through GLState, so the main context's mirror
// records them. The owning context makes itself current before constructing, drawing and destroying.
class DrawingBuffer {
public:
    // `program` is the root context's shared blit program (borrowed; it outlives the blit) and
    // `framebuffer` the context's default framebuffer. `flip` true shows the texture's row at v = 0
    // at the top (2D canvases), false at the bottom (WebGL colour textures).
    DrawingBuffer(const DrawingBufferProgram& program, GLuint framebuffer, bool flip);
    ~DrawingBuffer();
    DrawingBuffer(const DrawingBuffer&) = delete;
    DrawingBuffer& operator=(const DrawingBuffer&) = delete;

    // The texture the next draw shows (0 until set), and its size in texels when known (0 when not):
    // a texture shown pixel for pixel is copied texel for texel where the context is OpenGL ES 3.
    void setTexture(GLuint texture, int width = 0, int height = 0) {
        m_texture = texture;
        m_textureWidth = width;
        m_textureHeight = height;
    }
    GLuint texture() const { return m_texture; }
    bool flip() const { return m_flip; }

    // Clears the framebuffer and draws the texture. Leaves blend, depth, scissor, stencil and cull
    // state as the context has it.
    void draw(const DrawingBufferScreen& screen);

    // Creates, sources and compiles one shader; 0 (after logging the start of its info log) when it
    // does not compile.
    static GLuint createShader(GLenum type, const char* source);

private:
    // Draws the texture into the box texel for texel; false (nothing done) when it is not shown
    // pixel for pixel or the context cannot.
    bool copyTexels(GLint x, GLint y, GLsizei width, GLsizei height);
    // The texel copy program, made at its first use; false when it cannot be made.
    bool makeTexelProgram();

    const DrawingBufferProgram* m_program;
    GLuint m_framebuffer;
    GLuint m_texture = 0;
    GLuint m_vertexBuffer = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    bool m_es3 = false;
    GLuint m_texelProgram = 0;
    bool m_texelProgramFailed = false;
    GLint m_texelOrigin[2] = {-1, -1};
    GLint m_texelStep = -1;
    bool m_flip;
};

}  // namespace tavix
