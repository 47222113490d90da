#pragma once

#include <GLES2/gl2.h>

#include <utility>

namespace oskit::gl {

// Owns one GL name of a kind (made with glGen*, freed with glDelete*). Move-only.
// The GL calls go to the calling thread's current context: make and destroy a name with a context
// of its sharegroup current (for framebuffers, which GLES2 never shares, the very context that made it).
template <void (*Generate)(GLsizei, GLuint*), void (*Delete)(GLsizei, const GLuint*)>
class GLName {
public:
    GLName() { Generate(1, &m_name); }
    // Takes ownership of an existing name (0 owns nothing).
    static GLName adopt(GLuint name) { return GLName(name, Adopt{}); }
    static GLName none() { return GLName(0, Adopt{}); }

    ~GLName() { reset(); }
    GLName(GLName&& other) noexcept : m_name(std::exchange(other.m_name, 0)) {}
    GLName& operator=(GLName&& other) noexcept {
        if (this != &other) {
            reset();
            m_name = std::exchange(other.m_name, 0);
        }
        return *this;
    }
    GLName(const GLName&) = delete;
    GLName& operator=(const GLName&) = delete;

    GLuint id() const { return m_name; }
    explicit operator bool() const { return m_name != 0; }
    // Gives the name up without deleting it.
    GLuint release() { return std::exchange(m_name, 0); }
    void reset() {
        if (m_name != 0) {
            Delete(1, &m_name);
            m_name = 0;
        }
    }

private:
    struct Adopt {};
    GLName(GLuint name, Adopt) : m_name(name) {}
    GLuint m_name = 0;
};

namespace detail {
inline void genFramebuffers(GLsizei n, GLuint* names) { glGenFramebuffers(n, names); }
inline void deleteFramebuffers(GLsizei n, const GLuint* names) { glDeleteFramebuffers(n, names); }
inline void genRenderbuffers(GLsizei n, GLuint* names) { glGenRenderbuffers(n, names); }
inline void deleteRenderbuffers(GLsizei n, const GLuint* names) { glDeleteRenderbuffers(n, names); }
inline void genTextures(GLsizei n, GLuint* names) { glGenTextures(n, names); }
inline void deleteTextures(GLsizei n, const GLuint* names) { glDeleteTextures(n, names); }
inline void genBuffers(GLsizei n, GLuint* names) { glGenBuffers(n, names); }
inline void deleteBuffers(GLsizei n, const GLuint* names) { glDeleteBuffers(n, names); }
}  // namespace detail

using Framebuffer = GLName<detail::genFramebuffers, detail::deleteFramebuffers>;
using Renderbuffer = GLName<detail::genRenderbuffers, detail::deleteRenderbuffers>;
using Texture = GLName<detail::genTextures, detail::deleteTextures>;
using Buffer = GLName<detail::genBuffers, detail::deleteBuffers>;

// Restores the framebuffer binding that was in place when it was made.
class FramebufferBindingScope {
public:
    FramebufferBindingScope() { glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previous); }
    explicit FramebufferBindingScope(GLuint bind) : FramebufferBindingScope() { glBindFramebuffer(GL_FRAMEBUFFER, bind); }
    ~FramebufferBindingScope() { glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_previous)); }
    FramebufferBindingScope(const FramebufferBindingScope&) = delete;
    FramebufferBindingScope& operator=(const FramebufferBindingScope&) = delete;

private:
    GLint m_previous = 0;
};

}  // namespace oskit::gl
