#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

namespace oskit::media {

class WavPcmFile;

// The format a file's audio is delivered in: signed 16-bit interleaved PCM.
struct PcmFormat {
    double sampleRate = 0;
    int channels = 0;
    int bytesPerFrame() const { return 2 * channels; }
};

// Reads a sound file (mp3, m4a/aac, ogg/vorbis, wav, flac ... whatever FFmpeg demuxes and decodes)
// as 16-bit interleaved PCM, frame by frame, with seeking. A plain 16-bit PCM WAV read at its own
// rate and channels is read straight from the file, without FFmpeg. Files are outside input: every failure
// is a status, decoding never buffers more than one decoded packet beyond what was asked for, and
// a file's declared length is only reported, never allocated. One thread at a time.
class AudioFileReader {
public:
    // Status codes (negative FFmpeg error codes pass through as they are).
    static constexpr long kOk = 0;
    static constexpr long kNoAudioStream = -1001;
    static constexpr long kNoDecoder = -1002;
    static constexpr long kBadFormat = -1003;
    static constexpr long kNotOpen = -1004;
    // What FFmpeg gives for a file that is not there.
    static constexpr long kNoFile = -ENOENT;

    AudioFileReader();
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // Opens `path` and its best audio stream; kOk or a failure status.
    long open(const std::string& path);
    void close();
    bool isOpen() const;

    // The file's own rate and channel count.
    PcmFormat fileFormat() const;
    // The rate and channels read() delivers; any rate and 1 or 2 channels are accepted.
    long setClientFormat(const PcmFormat& format);
    // The declared length in client frames; negative when the file declares none.
    int64_t lengthFrames() const;
    // Reads up to `frames` frames into `out` (frames × bytesPerFrame bytes); the frames read, 0 at
    // the end, negative on an error.
    int64_t read(int64_t frames, void* out);
    // Moves to `frame` (client frames, sample accurate where the file keeps time stamps).
    long seek(int64_t frame);

    // A readable text for a status.
    static std::string statusText(long status);

private:
    // Opens `path` through FFmpeg.
    long openDecoded(const std::string& path);

    struct State;
    std::unique_ptr<State> m_state;
    std::unique_ptr<WavPcmFile> m_wav;
    bool m_wavClientSet = false;
    std::string m_path;
};

}  // namespace oskit::media
