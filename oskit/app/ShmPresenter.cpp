#include "oskit/app/ShmPresenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

// The library's hash picks the widest vector unit of the machine it runs on (AVX-512 or AVX2 over
// the SSE2 a build for any x86-64 gets): hashing the bands is most of the present thread's work.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>
#define XXH_DISPATCH_DISABLE_REPLACE
#include <xxh_x86dispatch.h>

#include "oskit/app/XErrorTrap.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace oskit {

namespace {

// GL's RGBA bytes to the image's BGRX word (alpha ignored by a 24-bit visual).
inline std::uint32_t toBgrx(std::uint32_t rgba) {
    return (rgba & 0xFF00FF00u) | ((rgba >> 16) & 0xFFu) | ((rgba & 0xFFu) << 16);
}

#if defined(__SSE2__)
inline __m128i toBgrx(__m128i rgba) {
    const __m128i greenAlpha = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i low = _mm_set1_epi32(0xFF);
    return _mm_or_si128(_mm_and_si128(rgba, greenAlpha), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(rgba, 16), low),
                                                                      _mm_slli_epi32(_mm_and_si128(rgba, low), 16)));
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Pixels from `x` (with `to + x * 4` on a 32-byte boundary) in steps of 16 with AVX2's byte
// shuffle, reading ahead into `next`, the row copied after this one: the rows run down in memory,
// which the processor's own read-ahead does not follow. Returns where it stopped.
__attribute__((target("avx2"))) int copyPixelsAvx2(const unsigned char* from, const unsigned char* next,
                                                   unsigned char* to, int x, int width) {
    const __m256i swapRedBlue = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6,
                                                 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    for (; x + 16 <= width; x += 16) {
        _mm_prefetch(reinterpret_cast<const char*>(next + x * 4), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(next + x * 4 + 32), _MM_HINT_T0);
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x * 4));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x * 4 + 32));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + x * 4), _mm256_shuffle_epi8(low, swapRedBlue));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + x * 4 + 32), _mm256_shuffle_epi8(high, swapRedBlue));
    }
    return x;
}

bool hasAvx2() {
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
}
#endif

// One row of GL's RGBA pixels into the image's BGRX words; `next` is the row copied after it (or
// this one again). The image is written around the cache (the X server reads it next, from another
// core): a third less time than plain stores, measured. AVX2's byte shuffle takes half the time of
// SSE2's masks and shifts on a frame just drawn by other cores, measured.
void copyRowToImage(const unsigned char* from, const unsigned char* next, unsigned char* to, int width) {
    int x = 0;
#if defined(__SSE2__)
    if ((reinterpret_cast<std::uintptr_t>(to) & 15) == 0) {
#if defined(__x86_64__) && defined(__GNUC__)
        if (hasAvx2()) {
            if ((reinterpret_cast<std::uintptr_t>(to) & 31) != 0 && width >= 4) {
                _mm_stream_si128(reinterpret_cast<__m128i*>(to),
                                 toBgrx(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))));
                x = 4;
            }
            x = copyPixelsAvx2(from, next, to, x, width);
        }
#endif
        for (; x + 4 <= width; x += 4) {
            const __m128i bgrx = toBgrx(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x * 4)));
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + x * 4), bgrx);
        }
    }
#endif
    (void)next;
    for (; x < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, from + x * 4, 4);
        pixel = toBgrx(pixel);
        std::memcpy(to + x * 4, &pixel, 4);
    }
}

// The hash of `rows` rows of `rowBytes` bytes, `stride` bytes apart: in one go where they follow
// each other, so memory between rows (never drawn) is not taken in.
XXH128_hash_t hashRows(const unsigned char* rows, size_t stride, int count, size_t rowBytes) {
    if (stride == rowBytes) {
        return XXH3_128bits_dispatch(rows, rowBytes * static_cast<size_t>(count));
    }
    XXH3_state_t state;
    XXH3_128bits_reset(&state);
    for (int row = 0; row < count; ++row) {
        XXH3_128bits_update_dispatch(&state, rows + static_cast<size_t>(row) * stride, rowBytes);
    }
    return XXH3_128bits_digest(&state);
}

// Whether `rows` GL rows (bottom row first, `glStride` bytes apart) differ from the image's rows from `image` (top row
// first, BGRX) at some of a few hundred pixels spread over them: a band that moves mostly shows it
// here, and its hash is then not needed. False says nothing. A sample is a cache line of its own:
// on a band that did not change, the samples cost an eighth of the hash that follows.
bool differsAtSamples(const unsigned char* glRows, size_t glStride, int rows, int width, const unsigned char* image) {
    constexpr int kRowStep = 8;
    constexpr int kPixelStep = 16;
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int row = 3; row < rows; row += kRowStep) {
        const unsigned char* from = glRows + static_cast<size_t>(rows - 1 - row) * glStride;
        const unsigned char* to = image + static_cast<size_t>(row) * stride;
        // Shifted from row to row, so a thin upright line is not missed in every sampled row.
        for (int x = (row * 7) % kPixelStep; x < width; x += kPixelStep) {
            std::uint32_t drawn;
            std::uint32_t shown;
            std::memcpy(&drawn, from + x * 4, 4);
            std::memcpy(&shown, to + x * 4, 4);
            if (toBgrx(drawn) != shown) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

struct ShmPresenter::Segment {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    int width = 0;
    int height = 0;
    // The request that last put the image: the server may read the memory until it is processed.
    unsigned long putRequest = 0;
    bool putPending = false;
    // Per band: the hash of the GL rows the image holds. Its pixels are the band's of the frame
    // last read into it, whatever the hash: the shown image holds the window's whole picture.
    std::vector<BandHash> bands;

    ~Segment() {
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        if (info.shmaddr && info.shmaddr != reinterpret_cast<char*>(-1)) {
            shmdt(info.shmaddr);
        }
    }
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
    if (!presenter->ensureSegments(1, 1)) {
        return nullptr;
    }
    return presenter;
}

ShmPresenter::ShmPresenter(void* xDisplay, unsigned long window, void* visual, int depth)
    : m_display(xDisplay), m_window(window), m_visual(visual), m_depth(depth) {
    m_gc = XCreateGC(static_cast<::Display*>(m_display), m_window, 0, nullptr);
}

ShmPresenter::~ShmPresenter() {
    releaseSegments();
    if (m_gc) {
        XFreeGC(static_cast<::Display*>(m_display), static_cast<GC>(m_gc));
    }
}

std::unique_ptr<ShmPresenter::Segment> ShmPresenter::makeSegment(int width, int height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    auto* display = static_cast<::Display*>(m_display);
    auto segment = std::make_unique<Segment>();
    segment->image = XShmCreateImage(display, static_cast<Visual*>(m_visual), static_cast<unsigned>(m_depth),
                                     ZPixmap, nullptr, &segment->info, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height));
    if (!segment->image) {
        return nullptr;
    }
    XImage* image = segment->image;
    const bool layout = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        image->bytes_per_line == width * 4;
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
    segment->info.shmid = layout ? shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600) : -1;
    if (segment->info.shmid < 0) {
        return nullptr;
    }
    segment->info.shmaddr = static_cast<char*>(shmat(segment->info.shmid, nullptr, 0));
    // Marked for removal at once: the segment goes when both sides have detached, even after a crash.
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    if (segment->info.shmaddr == reinterpret_cast<char*>(-1)) {
        return nullptr;
    }
    image->data = segment->info.shmaddr;
    segment->info.readOnly = True;
    bool failed = false;
    {
        // The answer is caught on this connection alone: the process's error handler is not ours to swap.
        XErrorTrap trap(display);
        XShmAttach(display, &segment->info);
        XSync(display, False);
        failed = trap.count() > 0;
    }
    if (failed) {
        return nullptr;
    }
    segment->width = width;
    segment->height = height;
    segment->bands.assign(static_cast<size_t>((height + kBandRows - 1) / kBandRows), BandHash{});
    return segment;
}

void ShmPresenter::releaseSegments() {
    auto* display = static_cast<::Display*>(m_display);
    bool attached = false;
    for (auto& segment : m_segments) {
        if (segment) {
            XShmDetach(display, &segment->info);
            attached = true;
        }
    }
    if (attached) {
        // The server has done every put and let go of the segments before they are removed.
        XSync(display, False);
    }
    for (auto& segment : m_segments) {
        segment.reset();
    }
    m_next = 0;
    m_shown = -1;
}

bool ShmPresenter::ensureSegments(int width, int height) {
    if (m_segments[0] && m_segments[0]->width == width && m_segments[0]->height == height) {
        return true;
    }
    releaseSegments();
    for (auto& segment : m_segments) {
        segment = makeSegment(width, height);
        if (!segment) {
            releaseSegments();
            return false;
        }
    }
    return true;
}

bool ShmPresenter::serverIsDoneWith(Segment& segment) {
    // Every put asks for a completion event: whoever reads it off the connection (the window's
    // event pump, mostly) moves the last request known processed past the put.
    if (segment.putPending &&
        LastKnownRequestProcessed(static_cast<::Display*>(m_display)) >= segment.putRequest) {
        segment.putPending = false;
    }
    return !segment.putPending;
}

void ShmPresenter::waitUntilServerIsDoneWith(Segment& segment) {
    if (serverIsDoneWith(segment)) {
        return;
    }
    auto* display = static_cast<::Display*>(m_display);
    // What has arrived, read without waiting (only when no events wait for the pump, which reads
    // them itself).
    XEventsQueued(display, QueuedAfterReading);
    if (serverIsDoneWith(segment)) {
        return;
    }
    // A round trip: the server answers after it has done every earlier request.
    XSync(display, False);
    segment.putPending = false;
}

void ShmPresenter::put(Segment& segment, int top, int rows, bool last) {
    auto* display = static_cast<::Display*>(m_display);
    if (last) {
        segment.putRequest = NextRequest(display);
    }
    XShmPutImage(display, m_window, static_cast<GC>(m_gc), segment.image, 0, top, 0, top,
                 static_cast<unsigned>(segment.width), static_cast<unsigned>(rows), last ? True : False);
    if (last) {
        segment.putPending = true;
        XFlush(display);
    }
}

bool ShmPresenter::putChangedBands(Segment& segment) {
    // Runs of changed bands, each one put; the last asks for the completion event, which the server
    // sends after every earlier put.
    m_runs.clear();
    const int bands = static_cast<int>(m_changedBands.size());
    for (int band = 0; band < bands;) {
        if (!m_changedBands[static_cast<size_t>(band)]) {
            ++band;
            continue;
        }
        const int first = band;
        while (band < bands && m_changedBands[static_cast<size_t>(band)]) {
            ++band;
        }
        const int top = first * kBandRows;
        m_runs.push_back({top, std::min(band * kBandRows, segment.height) - top});
    }
    for (size_t run = 0; run < m_runs.size(); ++run) {
        put(segment, m_runs[run].first, m_runs[run].second, run + 1 == m_runs.size());
    }
    return !m_runs.empty();
}

bool ShmPresenter::present(GLuint framebuffer, int width, int height) {
    return presentFrom(Source{framebuffer, nullptr, 0}, width, height);
}

bool ShmPresenter::present(const unsigned char* pixels, std::size_t rowStride, int width, int height) {
    if (!pixels || rowStride < static_cast<std::size_t>(width) * 4) {
        return false;
    }
    return presentFrom(Source{0, pixels, rowStride}, width, height);
}

bool ShmPresenter::presentFrom(const Source& source, int width, int height) {
    if (!ensureSegments(width, height)) {
        return false;
    }
    if (source.pixels) {
        readBands(source, width, height);
    } else {
        // The caller's bindings stay as they were: a frame's drawing may pick up where it left them.
        GLint previousFramebuffer = 0;
        GLint previousAlignment = 4;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
        glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
        glBindFramebuffer(GL_FRAMEBUFFER, source.framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        m_band.resize(static_cast<size_t>(width) * 4 * kBandRows);
        readBands(source, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
        glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    }
    // A frame the window already shows, pixel for pixel, needs no put; the image written stays
    // the next one, as the server never had it.
    if (putChangedBands(*m_segments[static_cast<size_t>(m_next)])) {
        m_shown = m_next;
        m_next = 1 - m_next;
    }
    return true;
}

void ShmPresenter::readBands(const Source& source, int width, int height) {
    Segment& segment = *m_segments[static_cast<size_t>(m_next)];
    // The picture on the window, compared band by band: only bands that changed are put.
    const Segment* shown = m_shown >= 0 ? m_segments[static_cast<size_t>(m_shown)].get() : nullptr;
    const auto* shownPixels = shown ? reinterpret_cast<const unsigned char*>(shown->image->data) : nullptr;
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t bands = segment.bands.size();
    // A band that changed in the frame before is sampled first, likely to change again; one that
    // stayed goes straight to its hash, which a band that stays needs anyway (the samples of an
    // unchanged frame cost half its hashes, measured).
    m_changedBefore.swap(m_changedBands);
    if (m_changedBefore.size() != bands) {
        m_changedBefore.assign(bands, 1);
    }
    m_changedBands.assign(bands, 0);
    auto* out = reinterpret_cast<unsigned char*>(segment.image->data);
    bool waited = false;
    // GL's rows run bottom up, the image's top down.
    for (size_t band = 0; band < bands; ++band) {
        const int top = static_cast<int>(band) * kBandRows;
        const int rows = std::min(kBandRows, height - top);
        // The band's GL rows, its bottom row first.
        const unsigned char* glRows = m_band.data();
        size_t glStride = stride;
        if (source.pixels) {
            glRows = source.pixels + static_cast<size_t>(height - top - rows) * source.rowStride;
            glStride = source.rowStride;
        } else {
            glReadPixels(0, height - top - rows, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, m_band.data());
        }
        const bool moved = shown && m_changedBefore[band] && differsAtSamples(glRows, glStride, rows, width,
                                                     shownPixels + static_cast<size_t>(top) * stride);
        BandHash read;
        if (!moved) {
            const XXH128_hash_t hash = hashRows(glRows, glStride, rows, stride);
            read = BandHash{hash.low64, hash.high64, true};
        }
        m_changedBands[band] = moved || !shown || !shown->bands[band].sameAs(read);
        // A band the image already holds is left as it is.
        if (segment.bands[band].sameAs(read)) {
            continue;
        }
        if (!waited) {
            // Written only once the server has copied it out: it may still be on its way.
            waitUntilServerIsDoneWith(segment);
            waited = true;
        }
        for (int row = 0; row < rows; ++row) {
            const unsigned char* from = glRows + static_cast<size_t>(rows - 1 - row) * glStride;
            copyRowToImage(from, row + 1 < rows ? from - glStride : from,
                           out + static_cast<size_t>(top + row) * stride, width);
        }
        segment.bands[band] = read;
    }
#if defined(__SSE2__)
    _mm_sfence();  // the streamed stores reach memory before the server is told to read it
#endif
}

bool ShmPresenter::repaint() {
    if (m_shown < 0 || !m_segments[static_cast<size_t>(m_shown)]) {
        return false;
    }
    // The server only reads the image: a put still under way does not stop another.
    Segment& segment = *m_segments[static_cast<size_t>(m_shown)];
    put(segment, 0, segment.height, true);
    return true;
}

}  // namespace oskit
