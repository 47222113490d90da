/*
 * Holds a headless screen's colour storages: two to kMaxStorages offscreen targets made in the
 * root context, each optionally drawing into memory. attach makes only target 0 and shows it;
 * colorStorage makes the others on first request. Every creation, resize and release runs with the
 * stored root current, so attach comes first and detach must come while the root lives.
 * readPicture reads framebuffer() back, with alpha forced to 255 when opaque.
 */
#include "oskit/app/OffscreenScreen.h"

#include <algorithm>

#include "oskit/gl/FramebufferBlit.h"

namespace oskit {

// Detaching first releases any earlier targets under their own root. The count is clamped: 1 gives
// 2, and more than kMaxStorages gives kMaxStorages.
void OffscreenScreen::attach(const gl::Context& root, int width, int height, int storages, bool inMemory) {
    detach();
    m_root = &root;
    m_storages = std::clamp(storages, 2, kMaxStorages);
    m_width = width;
    m_height = height;
    m_inMemory = inMemory;
    gl::ContextScope scope(root);
    makeTarget(0);
    m_shown = 0;
}

void OffscreenScreen::detach() {
    if (m_root) {
        gl::ContextScope scope(*m_root);
        // Each target is released before the memory behind its renderbuffer, with the root context
        // current.
        for (size_t index = 0; index < m_targets.size(); ++index) {
            m_targets[index].reset();
            m_memory[index].reset();
        }
    }
    for (auto& target : m_targets) {
        target.reset();
    }
    for (auto& memory : m_memory) {
        memory.reset();
    }
    m_root = nullptr;
}

void OffscreenScreen::makeTarget(int index) {
    m_targets[static_cast<size_t>(index)] = std::make_unique<gl::OffscreenTarget>(m_width, m_height);
    putInMemory(index);
}

void OffscreenScreen::putInMemory(int index) {
    // The memory the renderbuffer had is let go of once the renderbuffer has new storage.
    auto& memory = m_memory[static_cast<size_t>(index)];
    // A null from make leaves the slot empty, and colorMemory then answers nullptr for it.
    if (m_inMemory) {
        const gl::OffscreenTarget& target = *m_targets[static_cast<size_t>(index)];
        // The target's framebuffer keeps the renderbuffer attached, now drawing into the memory.
        auto made = gl::MemoryColorStorage::make(target.colorRenderbuffer(), m_width, m_height);
        memory = std::move(made);
    } else {
        memory.reset();
    }
}

GLuint OffscreenScreen::colorStorage(int index) {
    // Returns 0 for an index outside 0..m_storages-1 or before attach (target 0 missing); e.g.
    // with three storages, index 3 gives 0.
    if (index < 0 || index >= m_storages || !m_targets[0]) {
        return 0;
    }
    if (!m_targets[index]) {
        gl::ContextScope scope(*m_root);
        makeTarget(index);
    }
    return m_targets[index]->colorRenderbuffer();
}

const gl::MemoryColorStorage* OffscreenScreen::colorMemory(int index, int width, int height) const {
    if (index < 0 || index >= m_storages) {
        return nullptr;
    }
    const gl::MemoryColorStorage* memory = m_memory[static_cast<size_t>(index)].get();
    // A size that no longer matches, such as one a caller kept from before a resize, gives
    // nullptr.
    return memory && memory->width() == width && memory->height() == height ? memory : nullptr;
}

void OffscreenScreen::showColorStorage(int index) {
    if (index >= 0 && index < m_storages && m_targets[index]) {
        m_shown = index;
    }
}

bool OffscreenScreen::copyPicture(int from, int to) {
    static const gl::BlitFramebufferFunction blit = gl::framebufferBlitFunction();
    // colorStorage(to) also makes the destination when it is missing, and returns 0 for an
    // out-of-range one.
    if (!blit || from == to || from < 0 || from >= m_storages || !m_targets[from] || colorStorage(to) == 0) {
        return false;
    }
    GLint read = 0;
    GLint draw = 0;
    // The read and draw bindings and the scissor test are saved, so the caller's state comes back
    // unchanged.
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
    for (size_t index = 0; index < m_targets.size(); ++index) {
        if (m_targets[index]) {
            m_targets[index]->resize(width, height);
            // The resize gives the renderbuffer new storage, so each resized target gets fresh
            // memory of the new size.
            putInMemory(static_cast<int>(index));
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
