#include "oskit/app/OffscreenScreen.h"

namespace oskit {

void OffscreenScreen::attach(const gl::Context& root, int width, int height) {
    detach();
    m_root = &root;
    m_width = width;
    m_height = height;
    gl::ContextScope scope(root);
    m_targets[0] = std::make_unique<gl::OffscreenTarget>(width, height);
    m_shown = 0;
}

void OffscreenScreen::detach() {
    if (m_root) {
        gl::ContextScope scope(*m_root);
        for (auto& target : m_targets) {
            target.reset();
        }
    }
    for (auto& target : m_targets) {
        target.reset();
    }
    m_root = nullptr;
}

GLuint OffscreenScreen::colorStorage(int index) {
    if (index < 0 || index > 1 || !m_targets[0]) {
        return 0;
    }
    if (!m_targets[index]) {
        gl::ContextScope scope(*m_root);
        m_targets[index] = std::make_unique<gl::OffscreenTarget>(m_width, m_height);
    }
    return m_targets[index]->colorRenderbuffer();
}

void OffscreenScreen::showColorStorage(int index) {
    if (index >= 0 && index <= 1 && m_targets[index]) {
        m_shown = index;
    }
}

void OffscreenScreen::resize(int width, int height) {
    m_width = width;
    m_height = height;
    if (!m_root) {
        return;
    }
    gl::ContextScope scope(*m_root);
    for (auto& target : m_targets) {
        if (target) {
            target->resize(width, height);
        }
    }
}

gl::Image OffscreenScreen::readPicture() const {
    gl::Image image = gl::readFramebuffer(framebuffer(), m_width, m_height);
    if (m_opaque) {
        for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
            image.rgba[i] = 255;
        }
    }
    return image;
}

}  // namespace oskit
