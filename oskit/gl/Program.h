#pragma once

#include <GLES2/gl2.h>

namespace oskit::gl {

// A vertex attribute's index and its name in the shader.
struct AttributeBinding {
    GLuint index;
    const char* name;
};

// Compiles and links a program from two sources, binding the named attributes to their indices
// first. Throws std::runtime_error with the compiler's log on failure.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource, const AttributeBinding* bindings,
                   int bindingCount);

}  // namespace oskit::gl
