#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <memory>

#include "oskit/gl/Context.h"
#include "oskit/gl/MemoryColorStorage.h"
#include "oskit/gl/OffscreenTarget.h"
#include "oskit/gl/Pixels.h"

namespace oskit {

// A window's picture kept in framebuffer objects of the root context instead of a window surface:
// the screen itself, and more of the same size made when a borrower asks for further colour
// storages (the window shows any one of them). All keep alpha: an opaque window reads its pixels
// back solid instead of dropping the alpha channel, so a borrower drawing straight into the storage
// still reads its own alpha.
class OffscreenScreen {
public:
    static constexpr int kMaxStorages = 4;

    ~OffscreenScreen() { detach(); }

    // `storages` (2 to 4) colour storages may be lent; `inMemory`: their pixels are put in memory
    // of ours where the driver can draw there (see gl::MemoryColorStorage).
    void attach(const gl::Context& root, int width, int height, int storages = 2, bool inMemory = false);
    void detach();
    bool isAttached() const { return m_root != nullptr; }

    int storageCount() const { return m_storages; }
    GLuint framebuffer() const { return m_targets[m_shown] ? m_targets[m_shown]->framebuffer() : 0; }
    GLuint colorStorage(int index);
    // The memory storage `index` is drawn into, when it is ours and of `width` x `height` pixels.
    const gl::MemoryColorStorage* colorMemory(int index, int width, int height) const;
    int shownColorStorage() const { return m_shown; }
    void showColorStorage(int index);
    // Copies storage `from`'s picture into storage `to` (made if needed) with the root context
    // current, leaving the caller's framebuffer bindings; false when the driver has no blit.
    bool copyPicture(int from, int to);
    // New storage of every target (contents undefined), with the root context made current.
    void resize(int width, int height);
    void setOpaque(bool opaque) { m_opaque = opaque; }
    // The shown picture, top row first; alpha one when opaque. The root context must be current.
    gl::Image readPicture() const;

private:
    // A target of the screen's size, its colour in memory of ours when asked and possible.
    void makeTarget(int index);
    void putInMemory(int index);

    const gl::Context* m_root = nullptr;
    std::array<std::unique_ptr<gl::OffscreenTarget>, kMaxStorages> m_targets;
    std::array<std::unique_ptr<gl::MemoryColorStorage>, kMaxStorages> m_memory;  // let go after its target
    bool m_inMemory = false;
    int m_storages = 2;
    int m_width = 0;
    int m_height = 0;
    int m_shown = 0;
    bool m_opaque = false;
};

}  // namespace oskit
