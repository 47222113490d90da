#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oskit::media {

// One decoded picture: RGBA bytes, top row first, `width` × `height`.
struct VideoPicture {
    double time = 0;      // seconds from the start of the file
    double duration = 0;  // how long it stays on screen
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Decoded sound: signed 16-bit interleaved samples at the decoder's rate and channel count.
struct VideoSound {
    double time = 0;
    std::vector<uint8_t> pcm;
    int64_t frames = 0;
};

// Reads a video file (whatever FFmpeg demuxes and decodes) as pictures and sound in file order,
// with seeking. Files are outside input: every failure is a status, pictures above a size limit
// are refused, a run of undecodable packets ends the read, and nothing is sized from what the
// file declares. One thread at a time.
class VideoDecoder {
public:
    static constexpr long kOk = 0;
    static constexpr long kNothingToPlay = -1101;  // no video or audio stream that can be decoded
    static constexpr long kTooLarge = -1102;       // pictures larger than kMaxPixels
    static constexpr long kNotOpen = -1103;
    static constexpr long kBadFormat = -1003;
    // The largest picture decoded: 4096 × 2304 pixels (36 MiB as RGBA).
    static constexpr int64_t kMaxPixels = 4096 * 2304;
    static constexpr int kMaxSide = 8192;

    enum class Output { Picture, Sound, End, Failed };

    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens `path` with its best video stream and its best audio stream; either may be missing,
    // not both.
    long open(const std::string& path);
    bool hasVideo() const;
    bool hasAudio() const;
    // The sound's rate and channels (1 or 2; more are mixed down to 2).
    int soundRate() const;
    int soundChannels() const;
    // What the file says of its length in seconds; 0 when it says nothing usable.
    double declaredDuration() const;

    // Decodes the next picture or piece of sound; on Failed `status` says why.
    Output next(VideoPicture* picture, VideoSound* sound, long* status);
    // Moves to the key frame at or before `seconds`; what follows may start before the target.
    long seek(double seconds);

    static std::string statusText(long status);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace oskit::media
