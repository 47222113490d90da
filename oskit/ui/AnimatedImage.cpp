/*
 * Turns GIF bytes into a looped sequence of RGBA frames with a delay for each, and maps a playing
 * time to the frame on show. fromGIF first walks the block structure with scanGif to learn the
 * canvas size and frame count, and checks them against the class limits. It appends a trailer
 * after the last whole frame of a truncated file, and only then hands the bytes to the stb_image
 * GIF decoder. The constructor normalises the delays and sums them into the loop duration, which
 * place, frameAt and timeLeftInFrameAt use.
 */
#include "oskit/ui/AnimatedImage.h"

#include <stb_image.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace oskit::ui {

namespace {

struct GifShape {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t frames = 0;
    // Where the last whole frame ends, and whether the trailer follows.
    std::size_t end = 0;
    bool complete = false;
};

// Reads the block structure of a GIF without decoding it: the canvas size and the number of
// frames. Every read is checked against the end; each step moves forward, so the walk ends.
bool scanGif(const std::uint8_t* p, std::size_t size, GifShape& shape, std::string& error) {
    // Needs at least the 13 bytes of header and screen descriptor, starting with one of the two
    // GIF signatures.
    if (size < 13 || (std::memcmp(p, "GIF87a", 6) != 0 && std::memcmp(p, "GIF89a", 6) != 0)) {
        error = "not a GIF";
        return false;
    }
    // Width and height are little-endian 16-bit values right after the signature.
    shape.width = static_cast<std::uint32_t>(p[6] | p[7] << 8);
    shape.height = static_cast<std::uint32_t>(p[8] | p[9] << 8);
    std::size_t at = 13;
    // When its flag bit is set, a global colour table of 3·2^(n+1) bytes follows; n = 7 gives 768.
    if (p[10] & 0x80) {
        at += 3u << ((p[10] & 7) + 1);
    }
    // Skips data sub-blocks up to and including their terminator.
    auto skipSubBlocks = [&]() {
        // A length byte may point past the end; the loop then stops and returns false, which the
        // caller treats as a file cut short.
        while (at < size) {
            const std::size_t length = p[at];
            ++at;
            if (length == 0) {
                return true;
            }
            at += length;
        }
        return false;
    };
    while (at < size) {
        const std::uint8_t kind = p[at++];
        // Only the trailer byte marks the file complete.
        if (kind == 0x3B) {
            shape.complete = true;
            break;
        }
        // An extension: its label byte and sub-blocks are skipped unread.
        if (kind == 0x21) {
            if (at >= size) {
                break;
            }
            ++at;  // the extension's label
            if (!skipSubBlocks()) {
                break;
            }
        } else if (kind == 0x2C) {
            // An image descriptor needs 9 bytes plus the LZW size byte; fewer means the file was
            // cut inside it.
            if (size - at < 10) {
                break;
            }
            const std::uint8_t flags = p[at + 8];
            at += 9;
            // A local colour table follows the same size rule as the global one.
            if (flags & 0x80) {
                at += 3u << ((flags & 7) + 1);
            }
            ++at;  // the LZW code size
            if (!skipSubBlocks()) {
                break;
            }
            // A frame is counted only after its data was skipped whole, so a frame cut mid-data is
            // not counted and end stays after the previous one.
            if (++shape.frames > AnimatedImage::kMaxFrames) {
                error = "too many frames";
                return false;
            }
            shape.end = at;
        } else {
            // Any other byte is refused rather than skipped.
            error = "unknown GIF block";
            return false;
        }
    }
    // A file cut short after whole frames still plays them, as browsers do.
    if (shape.frames == 0) {
        error = "no frame in the GIF";
        return false;
    }
    return true;
}

}  // namespace

AnimatedImage::AnimatedImage(std::vector<ImagePtr> frames, std::vector<double> delays)
    : m_frames(std::move(frames)), m_delays(std::move(delays)) {
    // Missing delays are padded with the default and surplus ones dropped, so there is exactly one
    // delay per frame.
    m_delays.resize(m_frames.size(), kDelayForTooShort);
    for (double& delay : m_delays) {
        // Written as a negation so NaN also counts as too short: 0.01 or NaN becomes 0.1.
        if (!(delay >= kShortestDelay)) {
            delay = kDelayForTooShort;
        }
        m_duration += delay;
    }
}

std::shared_ptr<const AnimatedImage> AnimatedImage::fromGIF(const std::uint8_t* bytes, std::size_t size,
                                                            std::string* error) {
    std::string problem;
    auto fail = [&](std::string why) -> std::shared_ptr<const AnimatedImage> {
        if (error) {
            *error = std::move(why);
        }
        return nullptr;
    };
    // The size cap also keeps the int cast for the decoder in range.
    if (!bytes || size == 0 || size > kMaxFileBytes) {
        return fail("no GIF data or too much");
    }
    GifShape shape;
    if (!scanGif(bytes, size, shape, problem)) {
        return fail(problem);
    }
    // The canvas size comes from the header and is checked before any pixel memory is allocated.
    if (shape.width == 0 || shape.height == 0 || shape.width > kMaxSide || shape.height > kMaxSide) {
        return fail("GIF picture size out of bounds");
    }
    // 64-bit arithmetic keeps the product from overflowing: a 4096×4096 frame is 64 MiB, so at
    // most two such frames pass the 128 MiB cap.
    const std::uint64_t frameBytes = std::uint64_t{shape.width} * shape.height * 4;
    if (frameBytes * shape.frames > kMaxDecodedBytes) {
        return fail("GIF frames too big to decode");
    }
    // The decoder refuses a file cut short: it gets the whole frames and a trailer.
    std::vector<std::uint8_t> mended;
    if (!shape.complete) {
        // Copies up to the end of the last whole frame, dropping any partial frame after it.
        mended.assign(bytes, bytes + shape.end);
        mended.push_back(0x3B);
        bytes = mended.data();
        size = mended.size();
    }
    int* delays = nullptr;
    int w = 0, h = 0, count = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_gif_from_memory(bytes, static_cast<int>(size), &delays, &w, &h, &count, &channels, 4);
    // The decoded size must match the scanned one and the count may not exceed it, so the buffer
    // stays within the memory budget checked above.
    if (!pixels || w <= 0 || h <= 0 || count <= 0 || static_cast<std::uint32_t>(w) != shape.width ||
        static_cast<std::uint32_t>(h) != shape.height || static_cast<std::size_t>(count) > shape.frames) {
        stbi_image_free(pixels);
        stbi_image_free(delays);
        return fail(stbi_failure_reason() ? stbi_failure_reason() : "GIF does not decode");
    }
    std::vector<ImagePtr> frames;
    std::vector<double> seconds;
    const std::size_t stride = static_cast<std::size_t>(frameBytes);
    for (int i = 0; i < count; ++i) {
        gl::Image frame;
        frame.width = w;
        frame.height = h;
        // Frames lie back to back in one buffer, frame i starting at i·stride.
        const stbi_uc* start = pixels + stride * static_cast<std::size_t>(i);
        frame.rgba.assign(start, start + stride);
        frames.push_back(Image::fromPixels(frame, 1.0));
        // stb_image reports delays in milliseconds; without a delay array each frame gets 0, which
        // the constructor raises to the default.
        seconds.push_back(delays ? delays[i] / 1000.0 : 0.0);
    }
    stbi_image_free(pixels);
    stbi_image_free(delays);
    return std::make_shared<const AnimatedImage>(std::move(frames), std::move(seconds));
}

std::shared_ptr<const AnimatedImage> AnimatedImage::fromFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) {
            *error = "cannot read " + path;
        }
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    // An empty file, one whose size cannot be read (tellg gives −1) or an oversized one is refused
    // before reading.
    if (length <= 0 || static_cast<std::uint64_t>(length) > kMaxFileBytes) {
        if (error) {
            *error = "no GIF data or too much in " + path;
        }
        return nullptr;
    }
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    in.read(reinterpret_cast<char*>(bytes.data()), length);
    // gcount passes only the bytes actually read, so a short read hands fromGIF a smaller buffer.
    return fromGIF(bytes.data(), static_cast<std::size_t>(in.gcount()), error);
}

std::pair<std::size_t, double> AnimatedImage::place(double seconds) const {
    constexpr double kSlack = 1e-6;
    // A still picture or a zero-length loop always shows frame 0, with no time left.
    if (m_frames.size() < 2 || m_duration <= 0) {
        return {0, 0};
    }
    // The slack is added before wrapping, and times at or before the start land just inside frame
    // 0. Example: delays 0.1 and 0.2 at 0.35 s give t ≈ 0.05, in frame 0 with 0.05 left; at
    // exactly 0.1 s the slack moves t into frame 1.
    double t = seconds > 0 ? std::fmod(seconds + kSlack, m_duration) : kSlack;
    for (std::size_t i = 0; i < m_delays.size(); ++i) {
        if (t < m_delays[i]) {
            return {i, m_delays[i] - t + kSlack};
        }
        t -= m_delays[i];
    }
    // Reached only when rounding leaves t at or past the sum of the delays; it falls back to the
    // first frame.
    return {0, m_delays.front()};
}

std::size_t AnimatedImage::frameAt(double seconds) const {
    return place(seconds).first;
}

double AnimatedImage::timeLeftInFrameAt(double seconds) const {
    return place(seconds).second;
}

}  // namespace oskit::ui
