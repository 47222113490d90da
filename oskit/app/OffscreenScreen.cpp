#include "oskit/app/OffscreenScreen.h"

#include <algorithm>

#include "oskit/gl/FramebufferBlit.h"

namespace oskit {

void OffscreenScreen::attach(const gl::Context& root, int width, int height, int storages) {
    detach();
    m_root = &root;
    m_storages = std::clamp(storages, 2, kMaxStorages);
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
    if (index < 0 || index >= m_storages || !m_targets[0]) {
        return 0;
    }
    if (!m_targets[index]) {
        gl::ContextScope scope(*m_root);
        m_targets[index] = std::make_unique<gl::OffscreenTarget>(m_width, m_height);
    }
    return m_targets[index]->colorRenderbuffer();
}

void OffscreenScreen::showColorStorage(int index) {
    if (index >= 0 && index < m_storages && m_targets[index]) {
        m_shown = index;
    }
}

bool OffscreenScreen::copyPicture(int from, int to) {
    static const gl::BlitFramebufferFunction blit = gl::framebufferBlitFunction();
    if (!blit || from == to || from < 0 || from >= m_storages || !m_targets[from] || colorStorage(to) == 0) {
        return false;
    }
    GLint read = 0;
    GLint draw = 0;
    glGetIntegerv(gl::kReadFramebufferBinding, &read);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &draw);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glBindFramebuffer(gl::kReadFramebuffer, m_targets[from]->framebuffer());
    glBindFramebuffer(gl::kDrawFramebuffer, m_targets[to]->framebuffer());
    if (scissor) {
        glDisable(GL_SCISSOR_TEST);  // a blit honours the scissor box
    }
    blit(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(gl::kReadFramebuffer, static_cast<GLuint>(read));
    glBindFramebuffer(gl::kDrawFramebuffer, static_cast<GLuint>(draw));
    return true;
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
