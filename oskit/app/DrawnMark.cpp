#include "oskit/app/DrawnMark.h"

namespace oskit {

namespace {

// The numbers count in the target's red, green and blue bytes.
constexpr std::uint32_t kNumberMask = 0xFFFFFF;
// A few pixels: the driver lays out textures in blocks of 4x4.
constexpr int kSize = 4;

}  // namespace

std::unique_ptr<DrawnMark> DrawnMark::make() {
    std::unique_ptr<DrawnMark> mark(new DrawnMark());
    glGenRenderbuffers(1, &mark->m_renderbuffer);
    glGenFramebuffers(1, &mark->m_framebuffer);
    mark->m_storage = gl::MemoryColorStorage::make(mark->m_renderbuffer, kSize, kSize);
    if (!mark->m_storage) {
        return nullptr;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, mark->m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mark->m_renderbuffer);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        return nullptr;
    }
    // Counted on from what the memory holds now (the storage's own check drew into it, and waited).
    mark->m_last = mark->drawnNumber();
    return mark;
}

DrawnMark::~DrawnMark() {
    if (m_framebuffer) {
        glDeleteFramebuffers(1, &m_framebuffer);
    }
    // Before its storage goes (which waits for what was drawn into it).
    if (m_renderbuffer) {
        glDeleteRenderbuffers(1, &m_renderbuffer);
    }
    m_storage.reset();
}

std::uint32_t DrawnMark::issue() {
    m_last = (m_last + 1) & kNumberMask;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Bytes of n / 255 come out exactly as n.
    glClearColor(static_cast<float>(m_last & 0xFF) / 255.0f,
                 static_cast<float>((m_last >> 8) & 0xFF) / 255.0f,
                 static_cast<float>((m_last >> 16) & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return m_last;
}

std::uint32_t DrawnMark::drawnNumber() const {
    // The driver's threads write the pixel; what they drew before it is in memory once it shows.
    const auto* pixel = reinterpret_cast<const std::uint32_t*>(m_storage->pixels());
    return __atomic_load_n(pixel, __ATOMIC_ACQUIRE) & kNumberMask;
}

bool DrawnMark::reached(std::uint32_t number) const {
    // Counted round: up to half the numbers ahead of `number` count as reached.
    return ((drawnNumber() - number) & kNumberMask) < (kNumberMask + 1) / 2;
}

}  // namespace oskit
