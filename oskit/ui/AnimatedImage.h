#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/Image.h"

namespace oskit::ui {

// The frames of an animated picture (an animated GIF) with how long each one shows; it plays in
// a loop. Decoding is bounded: the file's size, the picture's size, the number of frames and the
// memory of all frames decoded are checked from the file's structure before a pixel is decoded.
class AnimatedImage {
public:
    static constexpr std::size_t kMaxFileBytes = 16u << 20;
    static constexpr std::uint32_t kMaxSide = 4096;
    static constexpr std::size_t kMaxFrames = 512;
    static constexpr std::uint64_t kMaxDecodedBytes = 128ull << 20;
    // Browsers show frames asking for 10 ms or less for 100 ms; so does this.
    static constexpr double kShortestDelay = 0.02;
    static constexpr double kDelayForTooShort = 0.1;

    // Null, with the reason in `error` when given, for anything that is not a GIF within the bounds.
    static std::shared_ptr<const AnimatedImage> fromGIF(const std::uint8_t* bytes, std::size_t size,
                                                        std::string* error = nullptr);
    static std::shared_ptr<const AnimatedImage> fromFile(const std::string& path,
                                                         std::string* error = nullptr);

    AnimatedImage(std::vector<ImagePtr> frames, std::vector<double> delays);

    const std::vector<ImagePtr>& frames() const { return m_frames; }
    // Seconds each frame shows.
    const std::vector<double>& delays() const { return m_delays; }
    // One loop, in seconds.
    double duration() const { return m_duration; }
    // The frame shown `seconds` after the start, and how long it still shows from then.
    std::size_t frameAt(double seconds) const;
    double timeLeftInFrameAt(double seconds) const;

private:
    // Where in one loop `seconds` falls: the frame and the time left in it. Times within a
    // microsecond of a frame's end count as the next frame, so clock sums that round down still
    // change frames on time.
    std::pair<std::size_t, double> place(double seconds) const;

    std::vector<ImagePtr> m_frames;
    std::vector<double> m_delays;
    double m_duration = 0;
};

using AnimatedImagePtr = std::shared_ptr<const AnimatedImage>;

}  // namespace oskit::ui
