#include "runtime/render/gl/DrawingBuffer.h"

#include <cstdint>
#include <string>

#include "oskit/gl/FramebufferBlit.h"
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

// A texture shown pixel for pixel is copied texel for texel: a fetch by the pixel's position costs
// the rasteriser about half what the filtered quad does, and stays in the frame's drawing (a
// framebuffer blit splits it, and a software driver then runs its threads once more a copy).
const char* const kTexelVertexSource =
    "#version 300 es\nin vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }";
// u_origin is the screen pixel that shows texel (0, 0); u_stepY is -1 when rows run downwards.
const char* const kTexelFragmentSource =
    "#version 300 es\nprecision highp float; uniform highp sampler2D u_texture; uniform int u_originX, u_originY, "
    "u_stepY; out vec4 color; void main() { ivec2 p = ivec2(gl_FragCoord.xy); color = texelFetch(u_texture, "
    "ivec2(p.x - u_originX, (p.y - u_originY) * u_stepY), 0); }";

// The info-log text a failed compile reports, at most this many bytes with its terminator.
constexpr std::size_t kLogLimit = 200;

}  // namespace

DrawingBuffer::DrawingBuffer(const DrawingBufferProgram& program, GLuint framebuffer, bool flip)
    : m_program(&program),
      m_framebuffer(framebuffer),
      m_es3(oskit::gl::framebufferBlitFunction() != nullptr),
      m_flip(flip) {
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
    if (m_texelProgram) {
        GLState::deleteProgram(m_texelProgram);
    }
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
    if (copyTexels(x, y, width, height)) {
        return;
    }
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

bool DrawingBuffer::copyTexels(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!m_es3 || !m_texture || width != m_textureWidth || height != m_textureHeight || !makeTexelProgram()) {
        return false;
    }
    GLState::viewport(x, y, width, height);
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(GL_TEXTURE_2D, m_texture);
    GLState::bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    GLState::useProgram(m_texelProgram);
    GLState::uniform1i(m_texelOrigin[0], x);
    GLState::uniform1i(m_texelOrigin[1], m_flip ? y + height - 1 : y);
    GLState::uniform1i(m_texelStep, m_flip ? -1 : 1);
    GLState::vertexAttribPointer(static_cast<GLuint>(m_program->positionLocation()), 2, GL_FLOAT, GL_FALSE,
                                 kVertexStride, nullptr);
    GLState::clear(GL_COLOR_BUFFER_BIT);
    GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return true;
}

bool DrawingBuffer::makeTexelProgram() {
    if (m_texelProgram || m_texelProgramFailed) {
        return m_texelProgram != 0;
    }
    m_texelProgramFailed = true;
    const GLuint vertex = createShader(GL_VERTEX_SHADER, kTexelVertexSource);
    const GLuint fragment = vertex ? createShader(GL_FRAGMENT_SHADER, kTexelFragmentSource) : 0;
    const GLuint program = fragment ? GLState::createProgram() : 0;
    if (program) {
        GLState::attachShader(program, vertex);
        GLState::attachShader(program, fragment);
        // The quad's position array feeds it as it is.
        GLState::bindAttribLocation(program, static_cast<GLuint>(m_program->positionLocation()), "a_position");
        GLState::linkProgram(program);
        GLint linked = 0;
        GLState::getProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked == 1) {
            m_texelProgram = program;
            m_texelProgramFailed = false;
            m_texelOrigin[0] = GLState::getUniformLocation(program, "u_originX");
            m_texelOrigin[1] = GLState::getUniformLocation(program, "u_originY");
            m_texelStep = GLState::getUniformLocation(program, "u_stepY");
        } else {
            logMessage(LogWarning, "DrawingBuffer texel copy program does not link");
            GLState::deleteProgram(program);
        }
    }
    // The program keeps what it needs of its shaders.
    if (vertex) {
        GLState::deleteShader(vertex);
    }
    if (fragment) {
        GLState::deleteShader(fragment);
    }
    return m_texelProgram != 0;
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
