#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/render/gl/GLFunctions.h"

namespace tavix::test {

// One recorded argument as text: unsigned values from 0x100 up (enums) in hex, other integers in
// decimal, floats with %g, pointers as their address value.
template <class T>
std::string glArgText(T value) {
    char text[32];
    if constexpr (std::is_pointer_v<T>) {
        std::snprintf(text, sizeof text, "%#zx",
                      static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(value)));
    } else if constexpr (std::is_floating_point_v<T>) {
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    } else if constexpr (std::is_unsigned_v<T>) {
        auto v = static_cast<unsigned long long>(value);
        std::snprintf(text, sizeof text, v >= 0x100 ? "%#llx" : "%llu", v);
    } else {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    }
    return text;
}

// "glName(arg, arg)" as the recorder writes it.
template <class... A>
std::string glCall(const char* name, A... args) {
    std::string line = name;
    line += '(';
    [[maybe_unused]] const char* separator = "";
    ((line += separator, line += glArgText(args), separator = ", "), ...);
    line += ')';
    return line;
}

// Installs a GL table that only records the calls made through it (no GL context is needed) and
// answers queries with the values below. Restores the previous table when destroyed.
class GLCallRecorder {
public:
    GLCallRecorder();
    ~GLCallRecorder();
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    // Takes the calls recorded so far and starts a new list.
    std::vector<std::string> take();
    const std::vector<std::string>& calls() const { return m_calls; }

    // Answers of glGetIntegerv and friends.
    GLint maxCombinedTextureUnits = 8;
    GLint maxVertexAttribs = 4;
    GLint compileStatus = GL_TRUE;
    GLint linkStatus = GL_TRUE;
    std::string infoLog;
    // The bound buffer's bytes as the last glBufferData (zeros without data) and the
    // glBufferSubData calls since left them; the calls are recorded without the data pointer. A
    // range past the end writes nothing, as in GL.
    std::vector<std::uint8_t> bufferData;
    // Names handed out by glGen*, glCreateShader and glCreateProgram, counting up.
    GLuint nextName = 1;

    // The table it installs.
    const GLFunctions& table() const { return m_table; }
    static GLCallRecorder& active() { return *s_active; }
    void add(std::string line) { m_calls.push_back(std::move(line)); }

private:
    GLFunctions m_table;
    const GLFunctions* m_previous = nullptr;
    std::vector<std::string> m_calls;
    static inline GLCallRecorder* s_active = nullptr;
};

}  // namespace tavix::test
