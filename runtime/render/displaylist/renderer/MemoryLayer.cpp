/*
 * Backs a GL renderbuffer with memory the CPU writes directly, and wraps it in a framebuffer that
 * GL can blit from. make() checks for EGL fences, framebuffer blits and a GL ES 3 version, clears
 * the memory and returns the layer. The CPU then writes through pixels(), whose rows are flipped
 * so the top row comes first, and records the boxes it touched. copyTo() blits a box onto a draw
 * framebuffer and puts a fence after it. reuse() waits on that fence before clearing the touched
 * boxes, so the memory is rewritten only once GL has read it.
 */
#include "runtime/render/displaylist/renderer/MemoryLayer.h"

#include "oskit/gl/Display.h"
#include "oskit/gl/MemoryColorStorage.h"
#include "runtime/render/gl/GLState.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace tavix {

namespace {

constexpr GLenum kReadFramebuffer = 0x8CA8;

using BlitFramebuffer = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);

struct LayerCalls {
    PFNEGLCREATESYNCKHRPROC createSync = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC waitSync = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroySync = nullptr;
    BlitFramebuffer blit = nullptr;
};

// The entry points are looked up once, on the first call, and any of them may be null. make()
// refuses to build a layer unless all four are present, so every later call through them comes
// from a layer that passed that check.
const LayerCalls& layerCalls() {
    static const LayerCalls calls = [] {
        LayerCalls found;
        found.createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        found.waitSync =
            reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
        found.destroySync =
            reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
        found.blit = reinterpret_cast<BlitFramebuffer>(eglGetProcAddress("glBlitFramebuffer"));
        return found;
    }();
    return calls;
}

// One second, in the nanoseconds that EGL waits take.
constexpr EGLTimeKHR kLongestWaitNs = 1000000000;

}  // namespace

std::unique_ptr<MemoryLayer> MemoryLayer::make(int width, int height) {
    const LayerCalls& calls = layerCalls();
    const EGLDisplay display = eglGetCurrentDisplay();
    const char* extensions = display == EGL_NO_DISPLAY ? nullptr : eglQueryString(display, EGL_EXTENSIONS);
    // Comparing 11 characters accepts any version string that begins with "OpenGL ES 3".
    const auto* version = reinterpret_cast<const char*>(GLState::getString(GL_VERSION));
    // Framebuffer copies are GL ES 3's.
    if (!calls.createSync || !calls.waitSync || !calls.destroySync || !calls.blit || !extensions ||
        !oskit::gl::hasExtension(extensions, "EGL_KHR_fence_sync") || !version ||
        std::strncmp(version, "OpenGL ES 3", 11) != 0) {
        return nullptr;
    }
    std::unique_ptr<MemoryLayer> layer(new MemoryLayer());
    layer->m_renderbuffer = GLState::genRenderbuffer();
    layer->m_storage = oskit::gl::MemoryColorStorage::make(layer->m_renderbuffer, width, height);
    // Returning here destroys the layer, and its destructor deletes the renderbuffer made above.
    if (!layer->m_storage) {
        return nullptr;
    }
    layer->m_width = width;
    layer->m_height = height;
    GLState* state = GLState::current();
    // The previous binding is restored below, so making a layer leaves the caller's framebuffer
    // bound. It is 0 when no GL state is tracked.
    const GLuint previous = state ? state->framebuffer : 0;
    layer->m_framebuffer = GLState::genFramebuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, layer->m_framebuffer);
    GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                     layer->m_renderbuffer);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, previous);
    // The storage's check drew into the memory: the layer starts transparent.
    const LayerPixels all = layer->pixels();
    // This works through the flipped view. With height 2 and a stride of 64 bytes, y=0 writes from
    // memory byte 64 and y=1 writes from byte 0, so every row is cleared.
    for (int y = 0; y < height; ++y) {
        std::memset(all.pixels + y * all.stride, 0, static_cast<size_t>(width) * 4);
    }
    return layer;
}

MemoryLayer::~MemoryLayer() {
    if (m_fence) {
        layerCalls().destroySync(eglGetCurrentDisplay(), static_cast<EGLSyncKHR>(m_fence));
    }
    if (m_framebuffer) {
        GLState::deleteFramebuffer(m_framebuffer);
    }
    if (m_renderbuffer) {
        GLState::deleteRenderbuffer(m_renderbuffer);
    }
    // Waits for GL to finish with the memory before it goes.
    m_storage.reset();
}

bool MemoryLayer::reuse() {
    if (m_fence) {
        const LayerCalls& calls = layerCalls();
        const EGLDisplay display = eglGetCurrentDisplay();
        // The flush bit pushes the fence to GL so the wait can end. On a timeout or error the
        // fence is kept, and a later call waits on it again.
        const EGLint waited = calls.waitSync(display, static_cast<EGLSyncKHR>(m_fence),
                                             EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, kLongestWaitNs);
        if (waited != EGL_CONDITION_SATISFIED_KHR) {
            return false;
        }
        calls.destroySync(display, static_cast<EGLSyncKHR>(m_fence));
        m_fence = nullptr;
    }
    const LayerPixels all = pixels();
    // Boxes are in recording rows because pixels() is flipped. A box with left 2 and right 5
    // clears 12 bytes, starting at byte 8, of each row from top to bottom-1.
    for (const PixelBox& box : m_touched) {
        for (int y = box.top; y < box.bottom; ++y) {
            std::memset(all.pixels + y * all.stride + box.left * 4, 0,
                        static_cast<size_t>(box.right - box.left) * 4);
        }
    }
    m_touched.clear();
    return true;
}

LayerPixels MemoryLayer::pixels() {
    const auto stride = static_cast<ptrdiff_t>(m_storage->rowStride());
    // Starts at the last row in memory and steps back. With height 4 and a stride of 1024, pixels
    // begin at byte 3072 with stride -1024, so recording row 0 is memory row 3.
    return LayerPixels{m_storage->pixels() + (m_height - 1) * stride, -stride, m_width, m_height};
}

void MemoryLayer::copyTo(GLuint drawFramebuffer, const PixelBox& box) {
    const LayerCalls& calls = layerCalls();
    // GL's rows run up from the bottom.
    const GLint bottom = m_height - box.bottom;
    const GLint top = m_height - box.top;
    glBindFramebuffer(kReadFramebuffer, m_framebuffer);
    // Source and destination are the same rectangle, so there is no scaling, and the nearest
    // filter copies the pixels unchanged.
    calls.blit(box.left, bottom, box.right, top, box.left, bottom, box.right, top, GL_COLOR_BUFFER_BIT,
               GL_NEAREST);
    // The mirror records one framebuffer for both.
    glBindFramebuffer(kReadFramebuffer, drawFramebuffer);
    const EGLDisplay display = eglGetCurrentDisplay();
    if (m_fence) {
        calls.destroySync(display, static_cast<EGLSyncKHR>(m_fence));
    }
    // Only the latest copy is fenced, since the earlier fence was destroyed above. If creation
    // fails, m_fence stays null and reuse() does not wait.
    EGLSyncKHR fence = calls.createSync(display, EGL_SYNC_FENCE_KHR, nullptr);
    m_fence = fence == EGL_NO_SYNC_KHR ? nullptr : fence;
}

}  // namespace tavix
