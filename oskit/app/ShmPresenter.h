#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace oskit {

// Shows a framebuffer's picture in an X window through shared-memory images (MIT-SHM): the pixels
// are read from GL (or from the memory GL drew into) straight into memory the X server reads, in
// place of a software GL's own present, which writes the whole frame down the X socket every frame.
// The images are the server's BGRX, top row first: GL's RGBA rows, bottom row first, cannot be put
// as they are (the server's own conversion of them, flipped, costs ten times a put on Xvfb,
// measured), so the one copy each frame needs turns them on the way. Two images take turns, so a
// frame is read into one while the server may still be copying the other to the window. Only the
// bands of rows that differ from the picture on the window are put: a frame the window already
// shows costs the server nothing. A band that changed in the frame before and differs from the
// window's picture at a few pixels spread over it has changed: it is copied without more ado. Any
// other band is told apart by a 128-bit hash of its pixels, worked out while the band just read is
// still in the cache, so the picture on the window is never read whole again to compare.
class ShmPresenter {
public:
    // Rows read from GL at a time: a band stays in cache while it is hashed, turned and swizzled
    // into the image.
    static constexpr int kBandRows = 32;

    // None when the X server has no MIT-SHM (a remote display), refuses the segment, or the
    // window's visual is not 32-bit little-endian BGRX.
    static std::unique_ptr<ShmPresenter> create(void* xDisplay, unsigned long window);
    ~ShmPresenter();
    ShmPresenter(const ShmPresenter&) = delete;
    ShmPresenter& operator=(const ShmPresenter&) = delete;

    // Reads `framebuffer` (of the current context, bottom row first) and puts it on the window
    // from the top-left corner. False when the image could not be made for the size.
    bool present(GLuint framebuffer, int width, int height);
    // The same from a picture in memory: GL's rows bottom row first, `rowStride` bytes apart,
    // R, G, B, A bytes. No GL context is needed.
    bool present(const unsigned char* pixels, std::size_t rowStride, int width, int height);
    // Puts the last presented picture on the window again (the server keeps no copy of a window's
    // pixels: uncovered or newly mapped, it shows whatever was there). False when there is none.
    bool repaint();

private:
    struct Segment;
    // The hash of a band's pixels; unknown for a band seen to change without it, which is then the
    // same as no other band.
    struct BandHash {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        bool known = false;
        bool sameAs(const BandHash& other) const {
            return known && other.known && low == other.low && high == other.high;
        }
    };
    ShmPresenter(void* xDisplay, unsigned long window, void* visual, int depth);
    std::unique_ptr<Segment> makeSegment(int width, int height);
    void releaseSegments();
    bool ensureSegments(int width, int height);
    bool serverIsDoneWith(Segment& segment);
    void waitUntilServerIsDoneWith(Segment& segment);
    // Where a frame's pixels are: in memory, or else in a framebuffer of the current context.
    struct Source {
        GLuint framebuffer = 0;
        const unsigned char* pixels = nullptr;
        std::size_t rowStride = 0;
    };
    bool presentFrom(const Source& source, int width, int height);
    // Reads the bands of `source` (its framebuffer bound in the current context) into the next
    // image, those it does not hold already, and notes which differ from the window's picture.
    void readBands(const Source& source, int width, int height);
    // Puts `rows` rows of the image from `top`; the `last` put of a frame asks for the server's
    // completion event.
    void put(Segment& segment, int top, int rows, bool last);
    // Puts the bands of the frame just read that changed; false when none did.
    bool putChangedBands(Segment& segment);

    void* m_display;
    unsigned long m_window;
    void* m_visual;
    int m_depth;
    void* m_gc = nullptr;
    std::array<std::unique_ptr<Segment>, 2> m_segments;
    int m_next = 0;     // the segment the next frame is read into
    int m_shown = -1;   // the segment last put, -1 before the first
    std::vector<unsigned char> m_band;           // a few GL rows on their way to an image
    std::vector<unsigned char> m_changedBands;   // per band of the frame just read: differs from the window's
    std::vector<unsigned char> m_changedBefore;  // the same of the frame before
    std::vector<std::pair<int, int>> m_runs;  // top and rows of each run of changed bands
};

}  // namespace oskit
