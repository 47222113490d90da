#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace oskit::media {

// A WAV file of plain 16-bit PCM (one or two channels, the samples whole in the file), read
// straight from the file: the common short game sound needs no decoder library. Any other WAV
// (other sample types, extensible headers, a data size the file does not hold) is left to the
// general reader. Files are outside input: every size is checked against the file's, and the
// chunk walk is bounded. One thread at a time.
class WavPcmFile {
public:
    // The file at `path` when it is such a WAV; null otherwise.
    static std::unique_ptr<WavPcmFile> open(const std::string& path);
    ~WavPcmFile();
    WavPcmFile(const WavPcmFile&) = delete;
    WavPcmFile& operator=(const WavPcmFile&) = delete;

    int rate() const { return m_rate; }
    int channels() const { return m_channels; }
    int64_t frames() const { return m_frames; }
    // Reads up to `frames` frames into `out`; the frames read, 0 at the end, negative on an error.
    int64_t read(int64_t frames, void* out);
    // Moves to `frame` (clamped to the end); false when the file cannot be positioned.
    bool seek(int64_t frame);

private:
    WavPcmFile() = default;

    std::FILE* m_file = nullptr;
    int m_rate = 0;
    int m_channels = 0;
    int64_t m_dataStart = 0;
    int64_t m_frames = 0;
    int64_t m_position = 0;
};

}  // namespace oskit::media
