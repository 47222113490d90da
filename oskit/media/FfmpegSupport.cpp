/*
 * Gathers the FFmpeg steps the decoders share: opening a file and reading its stream parameters,
 * seeking with a fallback, status text, time stamps in seconds, opening a decoder, and converting
 * decoded sound to interleaved signed 16-bit samples. Every call goes through ff(), so a
 * successful FfmpegLibrary::load() must come first, except in ffmpegErrorText, which checks
 * loaded() itself. SampleConverter keeps its SwrContext along with the input and output parameters
 * it was built for; convert calls setUp on each frame, which reuses the context when nothing
 * changed and builds a new one otherwise.
 */
#include "oskit/media/FfmpegSupport.h"

#include <mutex>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

namespace oskit::media {

void quietenFfmpeg() {
    static std::once_flag once;
    // The call_once lets concurrent first opens set the level only once.
    std::call_once(once, [] { ff().av_log_set_level(AV_LOG_FATAL); });
}

int openMediaFile(const std::string& path, FormatContextPtr* format) {
    quietenFfmpeg();
    AVFormatContext* raw = nullptr;
    const int result = ff().avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (result < 0) {
        return result;
    }
    // The context is handed over before the stream info is read, so when that read fails `format`
    // still owns it.
    format->reset(raw);
    return ff().avformat_find_stream_info(raw, nullptr);
}

int seekMediaFile(AVFormatContext* format, int stream, int64_t timestamp) {
    const int result = ff().av_seek_frame(format, stream, timestamp, AVSEEK_FLAG_BACKWARD);
    // The fallback accepts any seek point from INT64_MIN up to `timestamp`, preferring `timestamp`
    // itself.
    return result >= 0 ? result : ff().avformat_seek_file(format, stream, INT64_MIN, timestamp, timestamp, 0);
}

std::string ffmpegErrorText(long status) {
    if (!FfmpegLibrary::loaded()) {
        // With no library there is no av_strerror, so the text is just the number, e.g. "error
        // -1003".
        return "error " + std::to_string(status);
    }
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // The buffer is zeroed and sized to FFmpeg's maximum, so the text is always terminated; the
    // status is narrowed to int.
    ff().av_strerror(static_cast<int>(status), text, sizeof text);
    return text;
}

double streamSeconds(const AVStream& stream, int64_t timestamp) {
    // A missing start time counts as 0. Example: start_time 1000 and time_base 1/1000 turn
    // timestamp 3500 into 2.5 seconds.
    const int64_t start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    return static_cast<double>(timestamp - start) * av_q2d(stream.time_base);
}

int openStreamDecoder(const AVStream& stream, const AVCodec* decoder, CodecContextPtr* codec) {
    codec->reset(ff().avcodec_alloc_context3(decoder));
    if (!*codec) {
        return AVERROR(ENOMEM);
    }
    int result = ff().avcodec_parameters_to_context(codec->get(), stream.codecpar);
    if (result >= 0) {
        (*codec)->pkt_timebase = stream.time_base;
        result = ff().avcodec_open2(codec->get(), decoder, nullptr);
    }
    if (result < 0) {
        // On any failure `codec` is emptied, so a non-null context is always an opened decoder.
        codec->reset();
    }
    return result;
}

SampleConverter::~SampleConverter() {
    // Releases the copy of the input layout the last successful setUp kept.
    ff().av_channel_layout_uninit(&m_inputLayout);
}

bool SampleConverter::setUp(const AVFrame& input, int rate, int channels) {
    AVChannelLayout inLayout{};
    // An unordered layout with a positive count gets the default layout for that count (2
    // unordered channels become default stereo); a layout without channels is refused.
    if (input.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || input.ch_layout.nb_channels <= 0) {
        if (input.ch_layout.nb_channels <= 0) {
            return false;
        }
        ff().av_channel_layout_default(&inLayout, input.ch_layout.nb_channels);
    } else if (ff().av_channel_layout_copy(&inLayout, &input.ch_layout) < 0) {
        return false;
    }
    // All six parameters must match for the existing resampler to be reused; the fresh copy of the
    // layout is freed because m_inputLayout already holds an equal one.
    if (m_resampler && input.sample_rate == m_inputRate && input.format == m_inputFormat &&
        rate == m_outputRate && channels == m_outputChannels &&
        ff().av_channel_layout_compare(&inLayout, &m_inputLayout) == 0) {
        ff().av_channel_layout_uninit(&inLayout);
        return true;
    }
    AVChannelLayout outLayout{};
    // The output gets the default layout for `channels`, in packed (interleaved) 16-bit samples.
    ff().av_channel_layout_default(&outLayout, channels);
    SwrContext* raw = nullptr;
    int result = ff().swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, rate, &inLayout,
                                     static_cast<AVSampleFormat>(input.format), input.sample_rate, 0, nullptr);
    // Owned at once, so a failed swr_init frees it when `fresh` goes out of scope.
    SwrContextPtr fresh(raw);
    ff().av_channel_layout_uninit(&outLayout);
    if (result >= 0) {
        result = ff().swr_init(fresh.get());
    }
    // On failure the previous resampler and its parameters are left as they were.
    if (result < 0) {
        ff().av_channel_layout_uninit(&inLayout);
        return false;
    }
    m_resampler = std::move(fresh);
    m_inputRate = input.sample_rate;
    m_inputFormat = input.format;
    m_outputRate = rate;
    m_outputChannels = channels;
    // The old layout is freed before inLayout's ownership moves into the member.
    ff().av_channel_layout_uninit(&m_inputLayout);
    m_inputLayout = inLayout;
    return true;
}

int SampleConverter::convert(const AVFrame& input, int rate, int channels, std::vector<uint8_t>* out) {
    // An empty frame, or one without a rate, yields no samples and a cleared buffer, not an error.
    if (input.nb_samples <= 0 || input.sample_rate <= 0) {
        out->clear();
        return 0;
    }
    if (!setUp(input, rate, channels)) {
        return kBadFormat;
    }
    // An upper bound on the output for this input, samples the resampler still buffers included.
    const int capacity = ff().swr_get_out_samples(m_resampler.get(), input.nb_samples);
    if (capacity < 0 || capacity > kMaxFramesPerPacket) {
        return kBadFormat;
    }
    // Two bytes per sample for each channel: 1024 frames of stereo need 4096 bytes.
    out->resize(static_cast<size_t>(capacity) * 2 * channels);
    uint8_t* target = out->data();
    const int count = ff().swr_convert(m_resampler.get(), &target, capacity,
                                  const_cast<const uint8_t**>(input.extended_data), input.nb_samples);
    if (count >= 0) {
        // Shrunk to the frames actually written; on a negative count the buffer keeps its full
        // size.
        out->resize(static_cast<size_t>(count) * 2 * channels);
    }
    return count;
}

}  // namespace oskit::media
