#pragma once

#include <GLES2/gl2.h>

namespace tavix {

// The shader program of the canvas blit: one per root GL context, shared by its whole tree. Made
// and destroyed with a context of that tree current.
class DrawingBufferProgram {
public:
    DrawingBufferProgram() = default;
    // Deletes the program and both shaders.
    ~DrawingBufferProgram();
    DrawingBufferProgram(const DrawingBufferProgram&) = delete;
    DrawingBufferProgram& operator=(const DrawingBufferProgram&) = delete;

    // Compiles and links; on failure logs which step failed and keeps the names it reached.
    bool create();

    GLuint program() const { return m_program; }
    GLuint vertexShader() const { return m_vertexShader; }
    GLuint fragmentShader() const { return m_fragmentShader; }
    GLint positionLocation() const { return m_position; }  // of "a_position"
    GLint coordLocation() const { return m_coord; }        // of "a_coord"

private:
    GLuint m_program = 0;
    GLuint m_vertexShader = 0;
    GLuint m_fragmentShader = 0;
    GLint m_position = 0;
    GLint m_coord = 0;
};

}  // namespace tavix
