/*
 * Builds a GL program from vertex and fragment source. Each shader is compiled by a local helper,
 * both are attached, attribute locations are bound, and the program is linked. On any failure,
 * every GL object made so far is deleted and a std::runtime_error is thrown with up to 511
 * characters of the driver's log.
 */
#include "oskit/gl/Program.h"

#include <stdexcept>
#include <string>

namespace oskit::gl {

namespace {

GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        // The log buffer is zero-filled and sized 512, so a longer log is cut to 511 characters
        // and stays terminated.
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return shader;
}

}  // namespace

GLuint linkProgram(const char* vertexSource, const char* fragmentSource, const AttributeBinding* bindings,
                   int bindingCount) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = 0;
    try {
        fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        // The vertex shader already exists, so it is deleted before the exception goes on, or it
        // would leak.
        glDeleteShader(vertex);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Locations must be bound before glLinkProgram, since bindings only take effect at the next
    // link.
    for (int i = 0; i < bindingCount; ++i) {
        glBindAttribLocation(program, bindings[i].index, bindings[i].name);
    }
    glLinkProgram(program);
    // Attached shaders are only flagged for deletion here; GL frees them with the program,
    // including the program deleted on a failed link.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[512] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw std::runtime_error(std::string("program does not link: ") + log);
    }
    return program;
}

}  // namespace oskit::gl
