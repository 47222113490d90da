#include "runtime/render/displaylist/renderer/MemoryLayer.h"

#include "oskit/gl/Display.h"
#include "oskit/gl/MemoryColorStorage.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/webgl/WebGLTexture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace tavix {

namespace {

struct FenceCalls {
    PFNEGLCREATESYNCKHRPROC create = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC wait = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
};

const FenceCalls& fenceCalls() {
    static const FenceCalls calls = [] {
        FenceCalls found;
        found.create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        found.wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
        found.destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
        return found;
    }();
    return calls;
}

constexpr EGLTimeKHR kLongestWaitNs = 1000000000;

}  // namespace

std::unique_ptr<MemoryLayer> MemoryLayer::make(int width, int height) {
    const FenceCalls& fences = fenceCalls();
    const EGLDisplay display = eglGetCurrentDisplay();
    const char* extensions = display == EGL_NO_DISPLAY ? nullptr : eglQueryString(display, EGL_EXTENSIONS);
    if (!fences.create || !fences.wait || !fences.destroy || !extensions ||
        !oskit::gl::hasExtension(extensions, "EGL_KHR_fence_sync")) {
        return nullptr;
    }
    std::unique_ptr<MemoryLayer> layer(new MemoryLayer());
    layer->m_renderbuffer = GLState::genRenderbuffer();
    layer->m_storage = oskit::gl::MemoryColorStorage::make(layer->m_renderbuffer, width, height);
    if (!layer->m_storage) {
        return nullptr;
    }
    layer->m_width = width;
    layer->m_height = height;
    // The storage's texture, under the record GL binds go through (which must not delete it).
    layer->m_texture = ObjectRef<WebGLTexture>::adopt(WebGLTexture::wrap(layer->m_storage->texture()));
    GLState* state = GLState::current();
    const GLuint previous =
        state && state->activeUnit < state->units.size() ? state->units[state->activeUnit].texture2D : 0;
    GLState::bindTexture(GL_TEXTURE_2D, layer->m_storage->texture());
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLState::bindTexture(GL_TEXTURE_2D, previous);
    // The probe drew into the memory: the layer starts transparent.
    const LayerPixels all = layer->pixels();
    for (int y = 0; y < height; ++y) {
        std::memset(all.pixels + static_cast<size_t>(y) * all.stride, 0, static_cast<size_t>(width) * 4);
    }
    return layer;
}

MemoryLayer::~MemoryLayer() {
    if (m_fence) {
        fenceCalls().destroy(eglGetCurrentDisplay(), static_cast<EGLSyncKHR>(m_fence));
    }
    if (m_texture) {
        m_texture->forgetName();
    }
    if (m_renderbuffer) {
        GLState::deleteRenderbuffer(m_renderbuffer);
    }
    // Waits for GL to finish with the memory before it goes.
    m_storage.reset();
}

bool MemoryLayer::reuse() {
    if (m_fence) {
        const FenceCalls& fences = fenceCalls();
        const EGLDisplay display = eglGetCurrentDisplay();
        const EGLint waited = fences.wait(display, static_cast<EGLSyncKHR>(m_fence),
                                          EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, kLongestWaitNs);
        if (waited != EGL_CONDITION_SATISFIED_KHR) {
            return false;
        }
        fences.destroy(display, static_cast<EGLSyncKHR>(m_fence));
        m_fence = nullptr;
    }
    const LayerPixels all = pixels();
    for (const PixelBox& box : m_touched) {
        for (int y = box.top; y < box.bottom; ++y) {
            std::memset(all.pixels + static_cast<size_t>(y) * all.stride + static_cast<size_t>(box.left) * 4,
                        0, static_cast<size_t>(box.right - box.left) * 4);
        }
    }
    m_touched.clear();
    return true;
}

LayerPixels MemoryLayer::pixels() {
    return LayerPixels{m_storage->pixels(), m_storage->rowStride(), m_width, m_height};
}

void MemoryLayer::markRead() {
    const FenceCalls& fences = fenceCalls();
    const EGLDisplay display = eglGetCurrentDisplay();
    if (m_fence) {
        fences.destroy(display, static_cast<EGLSyncKHR>(m_fence));
    }
    EGLSyncKHR fence = fences.create(display, EGL_SYNC_FENCE_KHR, nullptr);
    m_fence = fence == EGL_NO_SYNC_KHR ? nullptr : fence;
}

}  // namespace tavix
