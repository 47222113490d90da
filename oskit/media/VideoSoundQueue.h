#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <AL/al.h>

namespace oskit::media {

// A video's sound on its way to OpenAL: decoded samples wait here and go out in 0.1 s buffers
// through one source, a few buffers ahead of what is heard. Used by the video's worker thread
// with the output's context current on it (OpenAlOutput::makeCurrentOnThisThread).
class VideoSoundQueue {
public:
    VideoSoundQueue() = default;
    ~VideoSoundQueue();
    VideoSoundQueue(const VideoSoundQueue&) = delete;
    VideoSoundQueue& operator=(const VideoSoundQueue&) = delete;

    // Makes the source and buffers for 16-bit sound of `channels` (1 or 2) at `rate`.
    bool open(int rate, int channels);
    // Adds samples (interleaved, `frames` of them).
    void append(const uint8_t* pcm, int64_t frames);
    // Gives played buffers back, queues what waits, and starts or pauses the source to match
    // `playing`. After `lastOfFile` a short final piece is queued too.
    void pump(bool playing, bool lastOfFile, float gain);
    // Whether more decoded sound is welcome (about a second may wait).
    bool wantsMore() const;
    // Whether so much waits (eight seconds) that decoding must stop until it has played, whatever
    // the pictures need: a file may hold long runs of sound between its pictures.
    bool overfull() const;
    // Stops and forgets everything queued (a seek, a new position).
    void clear();

private:
    static constexpr int kBuffers = 4;

    ALuint m_source = 0;
    std::array<ALuint, kBuffers> m_buffers{};
    std::vector<ALuint> m_free;
    std::vector<uint8_t> m_waiting;
    ALenum m_format = 0;
    int m_rate = 0;
    int m_frameBytes = 0;
    float m_gain = -1;
};

}  // namespace oskit::media
