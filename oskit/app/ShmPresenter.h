#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

namespace oskit {

// Shows a framebuffer's picture in an X window through a shared-memory image (MIT-SHM): the pixels
// are read from GL straight into memory the X server reads, in place of a software GL's own
// present, which writes the whole frame down the X socket every frame.
class ShmPresenter {
public:
    // None when the X server has no MIT-SHM (a remote display), refuses the segment, or the
    // window's visual is not 32-bit little-endian BGRX.
    static std::unique_ptr<ShmPresenter> create(void* xDisplay, unsigned long window);
    ~ShmPresenter();
    ShmPresenter(const ShmPresenter&) = delete;
    ShmPresenter& operator=(const ShmPresenter&) = delete;

    // Reads `framebuffer` (of the current context, bottom row first) and puts it on the window
    // from the top-left corner. False when the image could not be made for the size.
    bool present(GLuint framebuffer, int width, int height);

private:
    struct Segment;
    ShmPresenter(void* xDisplay, unsigned long window, void* visual, int depth);
    bool ensureImage(int width, int height);
    void releaseImage();

    void* m_display;
    unsigned long m_window;
    void* m_visual;
    int m_depth;
    void* m_gc = nullptr;
    std::unique_ptr<Segment> m_segment;
    std::vector<unsigned char> m_band;  // a few GL rows on their way to the image
    bool m_pending = false;             // a put the server may still be reading
};

}  // namespace oskit
