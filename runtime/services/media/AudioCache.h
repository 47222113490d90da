#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <AL/al.h>

#include "oskit/media/AudioFileReader.h"
#include "runtime/services/files/UniqueFd.h"

namespace tavix {

class AudioEngine;
class AudioPlayer;

// One decoded sound file, shared by every player of its path. A sound of up to 1 MiB of PCM is
// decoded whole into one OpenAL buffer (made once the output is open); a longer one keeps its
// first three 0.1 s chunks and is streamed by each player from its own reader. Main thread.
class AudioCache {
public:
    enum State : int32_t { StateNew = 0, StateDecoding = 1, StateReady = 2, StateFailed = 3 };
    // The largest PCM size decoded whole.
    static constexpr int64_t kWholeDecodeLimit = 1048576;

    // A `refused` cache opens nothing and fails as a missing file at `path` does. A path in the
    // game's roots is opened here, by walking from its root, and that open file is what is read:
    // a link swapped in for the path later leads nowhere. Anything but a regular file there, or a
    // path the walk refuses, fails as a missing file.
    AudioCache(AudioEngine* engine, std::string path, bool refused = false);
    ~AudioCache();
    AudioCache(const AudioCache&) = delete;
    AudioCache& operator=(const AudioCache&) = delete;

    // Opens and decodes the file (the whole sound, or the first three chunks of a stream), then
    // queues the load callback.
    void decode();
    void addLoadWaiter(AudioPlayer* player);
    void addPlayWaiter(AudioPlayer* player);
    void removeWaiter(AudioPlayer* player);

    int32_t state() const { return m_state; }
    bool decodeDone() const { return m_decodeDone; }
    bool streamed() const { return m_framesPerChunk != 0; }
    const std::string& path() const { return m_path; }
    // For a reader on another thread, which the cache may not outlive: a name of the file opened
    // at the start (or the path itself outside the roots), valid while `holder` stays open.
    std::string readPathHeld(UniqueFd& holder) const;
    ALenum format() const { return m_format; }
    int32_t sampleRate() const { return m_sampleRate; }
    // The sound's OpenAL buffer (opening the output when the decoded samples still wait for it).
    ALuint buffer();
    int64_t pcmBytes() const { return m_pcmBytes; }
    int64_t lengthFrames() const { return m_lengthFrames; }
    float duration() const { return m_duration; }
    int32_t bytesPerFrame() const { return m_bytesPerFrame; }
    uint32_t framesPerChunk() const { return m_framesPerChunk; }
    uint32_t bytesPerChunk() const { return m_bytesPerChunk; }
    const oskit::media::PcmFormat& clientFormat() const { return m_clientFormat; }
    const std::vector<uint8_t>& preread(int index) const { return m_preread[index]; }
    size_t memoryUsage() const;

private:
    // The decode steps; false when the sound cannot be used (the reason is logged).
    bool decodeFrom(oskit::media::AudioFileReader& reader);
    bool decodeWhole(oskit::media::AudioFileReader& reader);
    void prereadStream(oskit::media::AudioFileReader& reader);
    // Moves the decoded samples into the OpenAL buffer; false (logged) when it refuses them.
    bool makeBuffer();
    void postLoadCallback();
    void runLoadCallback();
    // The name readers open: the file opened at the start, or the path itself.
    std::string readPath() const;

    AudioEngine* m_engine;
    bool m_refused;
    UniqueFd m_file;
    bool m_callbacksPosted = false;
    int32_t m_state = StateNew;
    ALenum m_format = -1;
    int32_t m_sampleRate = 0;
    ALuint m_buffer = static_cast<ALuint>(-1);
    // A whole sound decoded before the output opened, until its buffer is made.
    std::vector<uint8_t> m_pcm;
    bool m_bufferPending = false;
    std::vector<uint8_t> m_preread[3];
    uint32_t m_bytesPerChunk = 0;
    uint32_t m_framesPerChunk = 0;
    std::string m_path;
    bool m_decodeDone = false;
    int64_t m_pcmBytes = 0;
    int64_t m_lengthFrames = 0;
    float m_duration = 0;
    int32_t m_bytesPerFrame = 0;
    oskit::media::PcmFormat m_clientFormat;
    int64_t m_bytesDecoded = 0;
    std::vector<AudioPlayer*> m_playWaiters;
    std::vector<AudioPlayer*> m_loadWaiters;
};

}  // namespace tavix
