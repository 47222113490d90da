#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oskit/media/FfmpegHandles.h"

namespace oskit::media {

// A run of packets that all fail to decode ends a read instead of spinning through a broken file.
constexpr int kMaxConsecutiveDecodeErrors = 64;

// FFmpeg's own warnings about odd files would flood the runtime's log; failures come back as
// statuses. Called before the first open.
void quietenFfmpeg();

// Opens `path` and reads its streams' parameters into `format`; 0 or a negative FFmpeg status.
int openMediaFile(const std::string& path, FormatContextPtr* format);

// Moves `format` to the key frame at or before `timestamp` (of `stream`, or AV_TIME_BASE units for
// -1), falling back to the nearest seek point; 0 or a negative FFmpeg status.
int seekMediaFile(AVFormatContext* format, int stream, int64_t timestamp);

// FFmpeg's text for one of its statuses.
std::string ffmpegErrorText(long status);

// Seconds from the stream's start of a time stamp in the stream's time base.
double streamSeconds(const AVStream& stream, int64_t timestamp);

// Opens a decoder for `stream` of `format` into `codec`; 0 or a negative FFmpeg status.
int openStreamDecoder(const AVStream& stream, const AVCodec* decoder, CodecContextPtr* codec);

// Turns decoded sound of any sample format, rate and channel layout into signed 16-bit
// interleaved samples of one rate and channel count; set up again when the input changes
// mid-file. One thread at a time.
class SampleConverter {
public:
    SampleConverter() = default;
    ~SampleConverter();
    SampleConverter(const SampleConverter&) = delete;
    SampleConverter& operator=(const SampleConverter&) = delete;

    // Converts `input` into `out` (resized to fit); the frames written, or a negative status.
    int convert(const AVFrame& input, int rate, int channels, std::vector<uint8_t>* out);
    // Forgets the set-up and what the resampler holds (after a seek).
    void reset() { m_resampler.reset(); }

    // No sensible decoded packet is larger than this many frames; a larger one is refused.
    static constexpr int kMaxFramesPerPacket = 1 << 22;
    static constexpr int kBadFormat = -1003;

private:
    bool setUp(const AVFrame& input, int rate, int channels);

    SwrContextPtr m_resampler;
    int m_inputRate = 0;
    int m_inputFormat = -1;
    AVChannelLayout m_inputLayout{};
    int m_outputRate = 0;
    int m_outputChannels = 0;
};

}  // namespace oskit::media
