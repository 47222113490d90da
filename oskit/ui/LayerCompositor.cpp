#include "oskit/ui/LayerCompositor.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace oskit::ui {

namespace {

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

GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("view layer shader: ") + log);
    }
    return shader;
}

// The GL state the compositor touches, saved on entry and put back on exit.
class SavedState {
public:
    SavedState() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_activeTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_texture);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_arrayBuffer);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_unpackAlignment);
        m_blend = glIsEnabled(GL_BLEND);
        m_depth = glIsEnabled(GL_DEPTH_TEST);
        m_stencil = glIsEnabled(GL_STENCIL_TEST);
        m_scissor = glIsEnabled(GL_SCISSOR_TEST);
        m_cull = glIsEnabled(GL_CULL_FACE);
        glGetIntegerv(GL_BLEND_SRC_RGB, &m_blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &m_blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &m_blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &m_blendDstAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &m_equationRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &m_equationAlpha);
        glGetBooleanv(GL_COLOR_WRITEMASK, m_colorMask);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &m_attribEnabled);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &m_attribSize);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &m_attribType);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &m_attribNormalized);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &m_attribStride);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &m_attribBuffer);
        glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &m_attribPointer);
    }
    ~SavedState() {
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_attribBuffer));
        glVertexAttribPointer(0, m_attribSize, static_cast<GLenum>(m_attribType),
                              m_attribNormalized ? GL_TRUE : GL_FALSE, m_attribStride, m_attribPointer);
        if (!m_attribEnabled) {
            glDisableVertexAttribArray(0);
        }
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_arrayBuffer));
        glUseProgram(static_cast<GLuint>(m_program));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
        glActiveTexture(static_cast<GLenum>(m_activeTexture));
        glPixelStorei(GL_UNPACK_ALIGNMENT, m_unpackAlignment);
        setEnabled(GL_BLEND, m_blend);
        setEnabled(GL_DEPTH_TEST, m_depth);
        setEnabled(GL_STENCIL_TEST, m_stencil);
        setEnabled(GL_SCISSOR_TEST, m_scissor);
        setEnabled(GL_CULL_FACE, m_cull);
        glBlendFuncSeparate(static_cast<GLenum>(m_blendSrcRgb), static_cast<GLenum>(m_blendDstRgb),
                            static_cast<GLenum>(m_blendSrcAlpha), static_cast<GLenum>(m_blendDstAlpha));
        glBlendEquationSeparate(static_cast<GLenum>(m_equationRgb), static_cast<GLenum>(m_equationAlpha));
        glColorMask(m_colorMask[0], m_colorMask[1], m_colorMask[2], m_colorMask[3]);
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    static void setEnabled(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }

    GLint m_program = 0, m_activeTexture = 0, m_texture = 0, m_arrayBuffer = 0, m_unpackAlignment = 4;
    GLboolean m_blend = GL_FALSE, m_depth = GL_FALSE, m_stencil = GL_FALSE, m_scissor = GL_FALSE,
              m_cull = GL_FALSE;
    GLint m_blendSrcRgb = GL_ONE, m_blendDstRgb = GL_ZERO, m_blendSrcAlpha = GL_ONE,
          m_blendDstAlpha = GL_ZERO;
    GLint m_equationRgb = GL_FUNC_ADD, m_equationAlpha = GL_FUNC_ADD;
    GLboolean m_colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint m_attribEnabled = 0, m_attribSize = 4, m_attribType = GL_FLOAT, m_attribNormalized = 0,
          m_attribStride = 0;
    GLint m_attribBuffer = 0;
    void* m_attribPointer = nullptr;
};

}  // namespace

LayerCompositor::LayerCompositor() {
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = 0;
    try {
        fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    } catch (...) {
        glDeleteShader(vertex);
        throw;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, vertex);
    glAttachShader(m_program, fragment);
    glBindAttribLocation(m_program, 0, "a_position");
    glLinkProgram(m_program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(m_program);
        m_program = 0;
        throw std::runtime_error("view layer program does not link");
    }
    m_samplerLocation = glGetUniformLocation(m_program, "u_layer");

    GLint previousBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
    const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, m_quad.id());
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
}

LayerCompositor::~LayerCompositor() {
    if (m_program) {
        glDeleteProgram(m_program);
    }
}

void LayerCompositor::upload(const unsigned char* pixels, int width, int height, int stride) {
    SavedState saved;
    glBindTexture(GL_TEXTURE_2D, m_texture.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_width = width;
    m_height = height;
}

void LayerCompositor::draw() {
    if (!hasLayer()) {
        return;
    }
    SavedState saved;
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
