#include "runtime/render/gl/DrawingBuffer.h"

#include <cstdint>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/render/gl/DrawingBufferProgram.h"
#include "runtime/render/gl/GLState.h"

namespace tavix {

namespace {

// {x, y, u, v} per vertex of a triangle strip over the whole viewport: top left, bottom left,
// top right, bottom right.
constexpr GLfloat kFlippedQuad[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, 1, 1, 0, 1, -1, 1, 1};
constexpr GLfloat kUprightQuad[16] = {-1, 1, 0, 1, -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0};
constexpr GLsizei kVertexStride = 4 * sizeof(GLfloat);

// The info-log text a failed compile reports, at most this many bytes with its terminator.
constexpr std::size_t kLogLimit = 200;

}  // namespace

DrawingBuffer::DrawingBuffer(const DrawingBufferProgram& program, GLuint framebuffer, bool flip)
    : m_program(&program), m_framebuffer(framebuffer), m_flip(flip) {
    m_vertexBuffer = GLState::genBuffer();
    GLState::bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    GLState::bufferData(GL_ARRAY_BUFFER, sizeof kFlippedQuad, flip ? kFlippedQuad : kUprightQuad,
                        GL_STATIC_DRAW);

    GLState::clearColor(0, 0, 0, 0);
    GLState::enable(GL_CULL_FACE);
    GLState::cullFace(GL_BACK);
    GLState::disable(GL_DEPTH_TEST);
    GLState::disable(GL_SCISSOR_TEST);
    GLState::disable(GL_STENCIL_TEST);
    GLState::disable(GL_BLEND);

    GLState::enableVertexAttribArray(static_cast<GLuint>(program.positionLocation()));
    GLState::enableVertexAttribArray(static_cast<GLuint>(program.coordLocation()));

    GLState::bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
}

DrawingBuffer::~DrawingBuffer() {
    if (m_vertexBuffer) {
        GLState::deleteBuffer(m_vertexBuffer);
    }
}

void DrawingBuffer::draw(const DrawingBufferScreen& screen) {
    GLState::bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);

    // The canvas lands where its style puts it; without a styled size the origin offset insets the
    // screen on both sides alike.
    GLint x = static_cast<GLint>(screen.canvasOffsetX);
    GLint y = static_cast<GLint>(screen.canvasOffsetY);
    const GLsizei width =
        screen.canvasWidth > 0 ? static_cast<GLsizei>(screen.canvasWidth) : screen.physicalWidth - 2 * x;
    const GLsizei height =
        screen.canvasHeight > 0 ? static_cast<GLsizei>(screen.canvasHeight) : screen.physicalHeight - 2 * y;
    GLState::viewport(x, y, width, height);

    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(GL_TEXTURE_2D, m_texture);
    GLState::bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    GLState::useProgram(m_program->program());

    GLState::vertexAttribPointer(static_cast<GLuint>(m_program->positionLocation()), 2, GL_FLOAT, GL_FALSE,
                                 kVertexStride, nullptr);
    GLState::vertexAttribPointer(static_cast<GLuint>(m_program->coordLocation()), 2, GL_FLOAT, GL_FALSE,
                                 kVertexStride, reinterpret_cast<const void*>(2 * sizeof(GLfloat)));

    GLState::clear(GL_COLOR_BUFFER_BIT);
    GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

GLuint DrawingBuffer::createShader(GLenum type, const char* source) {
    GLuint shader = GLState::createShader(type);
    if (!shader) {
        return 0;
    }
    GLState::shaderSource(shader, source);
    GLState::compileShader(shader);
    GLint compiled = 0;
    GLState::getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != 1) {
        std::string log = GLState::getShaderInfoLog(shader);
        if (log.size() >= kLogLimit) {
            log.resize(kLogLimit - 1);
        }
        logMessage(LogWarning, "DrawingBuffer::createShader fail: %s", log.c_str());
        GLState::deleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace tavix
