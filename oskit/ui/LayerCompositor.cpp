/*
 * Puts one CPU-drawn cairo layer on screen through GL. upload copies its pixels into a texture,
 * and draw blends that texture over the whole viewport with a quad made of two triangles. Both run
 * under a SavedDrawState, and the constructor binds back the array buffer it found. The program
 * and the quad buffer are made once, in the constructor.
 */
#include "oskit/ui/LayerCompositor.h"

#include <algorithm>
#include <vector>

#include "oskit/gl/Program.h"
#include "oskit/gl/SavedDrawState.h"

namespace oskit::ui {

namespace {

// The quad's corners span clip space from -1 to 1, and mapping them to 0..1 gives UVs: the corner
// (-1, 1) samples (0, 0), the first pixel of the top row.
const char* kVertexShader = R"(
attribute vec2 a_position;
varying vec2 v_uv;
void main() {
    // The picture's top row is first in memory: flip y.
    v_uv = vec2((a_position.x + 1.0) * 0.5, (1.0 - a_position.y) * 0.5);
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// cairo's ARGB32 is B, G, R, A in memory on little-endian machines: swizzle while sampling.
const char* kFragmentShader = R"(
precision mediump float;
varying vec2 v_uv;
uniform sampler2D u_layer;
void main() {
    gl_FragColor = texture2D(u_layer, v_uv).bgra;
}
)";

}  // namespace

LayerCompositor::LayerCompositor() {
    const gl::AttributeBinding position{0, "a_position"};
    m_program = gl::linkProgram(kVertexShader, kFragmentShader, &position, 1);
    m_samplerLocation = glGetUniformLocation(m_program, "u_layer");

    GLint previousBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
    const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, m_quad.id());
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    // The earlier binding is put back so the host's buffer stays bound.
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
}

LayerCompositor::~LayerCompositor() {
    if (m_program) {
        glDeleteProgram(m_program);
    }
}

void LayerCompositor::upload(const unsigned char* pixels, int width, int height, int stride) {
    gl::SavedDrawState saved;
    glBindTexture(GL_TEXTURE_2D, m_texture.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Padded rows: a row 10 pixels wide needs 40 bytes, so a stride of 48 leaves 8 bytes per row
    // that must not reach the texture.
    if (stride != width * 4) {
        // GLES2 has no row length: repack rows that carry padding.
        std::vector<unsigned char> packed(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            std::copy_n(pixels + static_cast<std::size_t>(y) * stride, width * 4,
                        packed.data() + static_cast<std::size_t>(y) * width * 4);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, packed.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    // Nearest filtering keeps pixels sharp, and GLES2 requires edge clamping without mipmaps for
    // sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_width = width;
    m_height = height;
}

void LayerCompositor::draw(int width, int height) {
    if (!hasLayer()) {
        return;
    }
    gl::SavedDrawState saved;
    // The layer is stretched over the whole viewport of width by height, whatever size it was
    // uploaded at.
    glViewport(0, 0, width, height);
    glUseProgram(m_program);
    glBindTexture(GL_TEXTURE_2D, m_texture.id());
    glUniform1i(m_samplerLocation, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // cairo's pixels are premultiplied
    glBindBuffer(GL_ARRAY_BUFFER, m_quad.id());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace oskit::ui
