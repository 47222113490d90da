/*
 * Builds the canvas blit's program, whose vertex shader passes position and texture coordinate
 * through and whose fragment shader samples texture unit 0. create() makes the vertex shader, the
 * fragment shader and the program in that order and stops at the first that fails. Names made
 * before a failure stay in the members, and the destructor deletes whichever are nonzero.
 */
#include "runtime/render/gl/DrawingBufferProgram.h"

#include "runtime/core/Log.h"
#include "runtime/render/gl/DrawingBuffer.h"
#include "runtime/render/gl/GLState.h"

namespace tavix {

namespace {

// The blit feeds two floats per position, so GL fills z with 0 and w with 1.
const char* const kVertexSource =
    "attribute vec4 a_position; attribute vec2 a_coord; varying vec2 v_coord; void main() { gl_Position = "
    "a_position; v_coord = a_coord; }";
// The sampler is never set: it samples unit 0, where the blit binds its texture.
const char* const kFragmentSource =
    "precision mediump float; varying vec2 v_coord; uniform sampler2D texture; void main() { gl_FragColor = "
    "texture2D(texture, v_coord); }";

}  // namespace

DrawingBufferProgram::~DrawingBufferProgram() {
    if (m_program) {
        GLState::deleteProgram(m_program);
    }
    if (m_vertexShader) {
        GLState::deleteShader(m_vertexShader);
    }
    if (m_fragmentShader) {
        GLState::deleteShader(m_fragmentShader);
    }
}

bool DrawingBufferProgram::create() {
    m_vertexShader = DrawingBuffer::createShader(GL_VERTEX_SHADER, kVertexSource);
    if (!m_vertexShader) {
        logMessage(LogError, "DrawingBuffer create GL_VERTEX_SHADER failed");
        return false;
    }
    m_fragmentShader = DrawingBuffer::createShader(GL_FRAGMENT_SHADER, kFragmentSource);
    if (!m_fragmentShader) {
        logMessage(LogError, "DrawingBuffer create GL_FRAGMENT_SHADER failed");
        return false;
    }
    m_program = GLState::createProgram();
    if (!m_program) {
        logMessage(LogError, "DrawingBuffer create program failed");
        return false;
    }
    GLState::attachShader(m_program, m_vertexShader);
    GLState::attachShader(m_program, m_fragmentShader);
    GLState::linkProgram(m_program);
    GLint linked = 0;
    GLState::getProgramiv(m_program, GL_LINK_STATUS, &linked);
    // Returning here leaves m_program set, so the destructor still deletes it.
    if (linked != 1) {
        logMessage(LogError, "DrawingBuffer linkProgram failed");
        return false;
    }
    // The locations are read only after a successful link; otherwise they keep their initial 0.
    m_position = GLState::getAttribLocation(m_program, "a_position");
    m_coord = GLState::getAttribLocation(m_program, "a_coord");
    return true;
}

}  // namespace tavix
