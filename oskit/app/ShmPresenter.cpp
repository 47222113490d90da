#include "oskit/app/ShmPresenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace oskit {

namespace {

// Rows read from GL at a time: a band stays in cache while it is turned and swizzled into the image.
constexpr int kBandRows = 32;

bool g_attachFailed = false;

int noteAttachError(::Display*, XErrorEvent*) {
    g_attachFailed = true;
    return 0;
}

// GL's RGBA bytes to the image's BGRX word (alpha ignored by a 24-bit visual).
inline std::uint32_t toBgrx(std::uint32_t rgba) {
    return (rgba & 0xFF00FF00u) | ((rgba >> 16) & 0xFFu) | ((rgba & 0xFFu) << 16);
}

}  // namespace

struct ShmPresenter::Segment {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    int width = 0;
    int height = 0;
};

std::unique_ptr<ShmPresenter> ShmPresenter::create(void* xDisplay, unsigned long window) {
    auto* display = static_cast<::Display*>(xDisplay);
    if (!display || !XShmQueryExtension(display)) {
        return nullptr;
    }
    XWindowAttributes attributes;
    // The window's visual is the GL config's, DirectColor on some servers (Xvfb): the same pixel
    // layout, shown as a GL present would show it.
    if (!XGetWindowAttributes(display, window, &attributes) ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor) ||
        attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
        attributes.visual->blue_mask != 0xFF) {
        return nullptr;
    }
    std::unique_ptr<ShmPresenter> presenter(new ShmPresenter(display, window, attributes.visual, attributes.depth));
    // A first small image proves the server takes our segments (a server on another machine does not).
    if (!presenter->ensureImage(1, 1)) {
        return nullptr;
    }
    return presenter;
}

ShmPresenter::ShmPresenter(void* xDisplay, unsigned long window, void* visual, int depth)
    : m_display(xDisplay), m_window(window), m_visual(visual), m_depth(depth) {
    m_gc = XCreateGC(static_cast<::Display*>(m_display), m_window, 0, nullptr);
}

ShmPresenter::~ShmPresenter() {
    releaseImage();
    if (m_gc) {
        XFreeGC(static_cast<::Display*>(m_display), static_cast<GC>(m_gc));
    }
}

void ShmPresenter::releaseImage() {
    if (!m_segment) {
        return;
    }
    auto* display = static_cast<::Display*>(m_display);
    // The server lets go of the segment before it is removed.
    XShmDetach(display, &m_segment->info);
    XSync(display, False);
    m_pending = false;
    if (m_segment->image) {
        m_segment->image->data = nullptr;
        XDestroyImage(m_segment->image);
    }
    if (m_segment->info.shmaddr && m_segment->info.shmaddr != reinterpret_cast<char*>(-1)) {
        shmdt(m_segment->info.shmaddr);
    }
    m_segment.reset();
}

bool ShmPresenter::ensureImage(int width, int height) {
    if (m_segment && m_segment->width == width && m_segment->height == height) {
        return true;
    }
    releaseImage();
    if (width <= 0 || height <= 0) {
        return false;
    }
    auto* display = static_cast<::Display*>(m_display);
    auto segment = std::make_unique<Segment>();
    segment->image = XShmCreateImage(display, static_cast<Visual*>(m_visual), static_cast<unsigned>(m_depth),
                                     ZPixmap, nullptr, &segment->info, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height));
    if (!segment->image) {
        return false;
    }
    XImage* image = segment->image;
    const bool layout = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        image->bytes_per_line == width * 4;
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
    segment->info.shmid = layout ? shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600) : -1;
    if (segment->info.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    segment->info.shmaddr = static_cast<char*>(shmat(segment->info.shmid, nullptr, 0));
    // Marked for removal at once: the segment goes when both sides have detached, even after a crash.
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    if (segment->info.shmaddr == reinterpret_cast<char*>(-1)) {
        XDestroyImage(image);
        return false;
    }
    image->data = segment->info.shmaddr;
    segment->info.readOnly = True;
    g_attachFailed = false;
    XErrorHandler previous = XSetErrorHandler(noteAttachError);
    XShmAttach(display, &segment->info);
    XSync(display, False);
    XSetErrorHandler(previous);
    segment->width = width;
    segment->height = height;
    if (g_attachFailed) {
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(segment->info.shmaddr);
        return false;
    }
    m_segment = std::move(segment);
    return true;
}

bool ShmPresenter::present(GLuint framebuffer, int width, int height) {
    if (!ensureImage(width, height)) {
        return false;
    }
    auto* display = static_cast<::Display*>(m_display);
    if (m_pending) {
        // The previous put is read from the same memory: wait until the server has done so.
        XSync(display, False);
        m_pending = false;
    }
    // The caller's bindings stay as they were: a frame's drawing may pick up where it left them.
    GLint previousFramebuffer = 0;
    GLint previousAlignment = 4;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const size_t stride = static_cast<size_t>(width) * 4;
    m_band.resize(stride * kBandRows);
    auto* out = reinterpret_cast<unsigned char*>(m_segment->image->data);
    // GL's rows run bottom up, the image's top down.
    for (int top = 0; top < height; top += kBandRows) {
        const int rows = std::min(kBandRows, height - top);
        glReadPixels(0, height - top - rows, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, m_band.data());
        for (int row = 0; row < rows; ++row) {
            const unsigned char* from = m_band.data() + static_cast<size_t>(rows - 1 - row) * stride;
            unsigned char* to = out + static_cast<size_t>(top + row) * stride;
            for (int x = 0; x < width; ++x) {
                std::uint32_t pixel;
                std::memcpy(&pixel, from + x * 4, 4);
                pixel = toBgrx(pixel);
                std::memcpy(to + x * 4, &pixel, 4);
            }
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    XShmPutImage(display, m_window, static_cast<GC>(m_gc), m_segment->image, 0, 0, 0, 0,
                 static_cast<unsigned>(width), static_cast<unsigned>(height), False);
    XFlush(display);
    m_pending = true;
    return true;
}

}  // namespace oskit
