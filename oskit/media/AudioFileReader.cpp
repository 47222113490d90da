/*
 * Reads a sound file as 16-bit interleaved PCM in one of two ways. A WavPcmFile reads it directly
 * when it accepts the file and the client format matches the file's own. Otherwise the file is
 * read through FFmpeg, whose demuxer, decoder, converter and FIFO of converted client frames live
 * in State. read() calls decodeMore() until the FIFO holds enough frames. decodeMore() pulls
 * packets and frames and hands each frame to append(), which converts it and drops samples before
 * a seek target. setClientFormat() must follow open(), because read() and seek() need the FIFO it
 * creates.
 */
#include "oskit/media/AudioFileReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/error.h>
}

#include "oskit/media/FfmpegSupport.h"
#include "oskit/media/WavPcmFile.h"

namespace oskit::media {

struct AudioFileReader::State {
    FormatContextPtr format;
    CodecContextPtr codec;
    // Allocated with State; openDecoded returns ENOMEM when either allocation is null.
    FramePtr frame{ff().av_frame_alloc()};
    PacketPtr packet{ff().av_packet_alloc()};
    SampleConverter converter;
    AudioFifoPtr fifo;
    // Stays -1 until av_find_best_stream picks the stream; stream() is only valid after that.
    int streamIndex = -1;
    PcmFormat client;
    // The frame number (client frames) of the next sample decode will produce, and of the next
    // sample read() hands out.
    int64_t decodedPosition = 0;
    int64_t readPosition = 0;
    // After a seek, samples before this frame are dropped.
    int64_t dropBefore = 0;
    // flushed: the demuxer ran out and a null packet was sent to drain the decoder; ended: the
    // decoder has nothing more to give.
    bool flushed = false;
    bool ended = false;
    // A scratch buffer reused across frames; each convert() call overwrites it.
    std::vector<uint8_t> converted;

    AVStream* stream() const { return format->streams[streamIndex]; }

    // Converts one decoded frame and appends it to the FIFO, dropping what lies before a seek target.
    long append(const AVFrame& input) {
        // Empty frames, or frames without a rate, add nothing and are not errors.
        if (input.nb_samples <= 0 || input.sample_rate <= 0) {
            return kOk;
        }
        // count is the number of client frames produced, or a negative error code.
        const int count = converter.convert(input, static_cast<int>(client.sampleRate), client.channels, &converted);
        if (count < 0) {
            return count;
        }
        const int64_t timestamp = input.best_effort_timestamp;
        if (timestamp != AV_NOPTS_VALUE) {
            // For example, a time stamp at 1.5 s of stream time with a 44100 Hz client gives
            // position 66150. A frame without a time stamp continues from the previous position.
            decodedPosition = std::llround(streamSeconds(*stream(), timestamp) * client.sampleRate);
        }
        int skip = 0;
        if (decodedPosition < dropBefore) {
            // For example, with dropBefore 1000, decodedPosition 900 and count 256, skip is 100,
            // so 156 frames are written starting 100 × bytesPerFrame bytes in. A frame wholly
            // before the target gives skip equal to count, and nothing is written.
            skip = static_cast<int>(std::min<int64_t>(dropBefore - decodedPosition, count));
        }
        decodedPosition += count;
        if (count > skip) {
            void* start = converted.data() + static_cast<size_t>(skip) * client.bytesPerFrame();
            // A short write means the FIFO could not grow.
            if (ff().av_audio_fifo_write(fifo.get(), &start, count - skip) < count - skip) {
                return AVERROR(ENOMEM);
            }
        }
        return kOk;
    }

    // Decodes until at least one more frame of audio is in the FIFO or the file ends.
    long decodeMore() {
        // Counts failures in a row; only a successful send resets it.
        int errors = 0;
        while (!ended) {
            int result = ff().avcodec_receive_frame(codec.get(), frame.get());
            // One decoded frame is enough to return, even if append dropped all of it; read()
            // keeps calling until the FIFO holds enough.
            if (result >= 0) {
                const long status = append(*frame);
                ff().av_frame_unref(frame.get());
                if (status != kOk) {
                    return status;
                }
                return kOk;
            }
            if (result == AVERROR_EOF) {
                ended = true;
                break;
            }
            // Receive errors other than EAGAIN and EOF are retried until more than
            // kMaxConsecutiveDecodeErrors of them happen in a row.
            if (result != AVERROR(EAGAIN)) {
                if (++errors > kMaxConsecutiveDecodeErrors) {
                    return result;
                }
                continue;
            }
            // EAGAIN after the drain packet means no further output can come.
            if (flushed) {
                ended = true;
                break;
            }
            result = ff().av_read_frame(format.get(), packet.get());
            // Any read failure, end of file included, ends the input: a null packet switches the
            // decoder to draining.
            if (result < 0) {
                flushed = true;
                ff().avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            // Packets from other streams are released without being sent; open also marks those
            // streams as discarded.
            if (packet->stream_index == streamIndex) {
                result = ff().avcodec_send_packet(codec.get(), packet.get());
                // A send failure other than EAGAIN counts toward the error limit.
                if (result < 0 && result != AVERROR(EAGAIN) && ++errors > kMaxConsecutiveDecodeErrors) {
                    ff().av_packet_unref(packet.get());
                    return result;
                }
                if (result >= 0) {
                    errors = 0;
                }
            }
            ff().av_packet_unref(packet.get());
        }
        return kOk;
    }
};

AudioFileReader::AudioFileReader() = default;

AudioFileReader::~AudioFileReader() = default;

long AudioFileReader::open(const std::string& path) {
    // Closing first means a failed open leaves the reader closed.
    close();
    // The path is kept so setClientFormat can reopen a WAV through FFmpeg.
    m_path = path;
    m_wav = WavPcmFile::open(path);
    if (m_wav) {
        return kOk;
    }
    // Files WavPcmFile does not take are opened through FFmpeg.
    return openDecoded(path);
}

long AudioFileReader::openDecoded(const std::string& path) {
    // Without the FFmpeg libraries, no file other than a direct WAV can be opened.
    if (!FfmpegLibrary::load()) {
        return kNoDecoder;
    }
    // State is built locally and moved into m_state only at the end, so every early return leaves
    // the reader closed.
    auto state = std::make_unique<State>();
    if (!state->frame || !state->packet) {
        return AVERROR(ENOMEM);
    }
    int result = openMediaFile(path, &state->format);
    if (result < 0) {
        return result;
    }
    AVFormatContext* raw = state->format.get();
    const AVCodec* decoder = nullptr;
    state->streamIndex = ff().av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (state->streamIndex < 0) {
        return state->streamIndex == AVERROR_DECODER_NOT_FOUND ? kNoDecoder : kNoAudioStream;
    }
    // The other streams are discarded so the demuxer does not read their packets.
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        if (static_cast<int>(i) != state->streamIndex) {
            raw->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    result = openStreamDecoder(*state->stream(), decoder, &state->codec);
    if (result < 0) {
        return result;
    }
    const int rate = state->codec->sample_rate;
    const int channels = state->codec->ch_layout.nb_channels;
    // Rates above 768000 Hz and counts above 64 channels are rejected as a bad format.
    if (rate <= 0 || rate > 768000 || channels <= 0 || channels > 64) {
        return kBadFormat;
    }
    // The client format starts as the file's own, but there is no FIFO until setClientFormat is
    // called.
    state->client = PcmFormat{static_cast<double>(rate), channels};
    m_state = std::move(state);
    return kOk;
}

void AudioFileReader::close() {
    m_state.reset();
    m_wav.reset();
    // A new WAV must be matched by setClientFormat again before the direct path is used.
    m_wavClientSet = false;
}

bool AudioFileReader::isOpen() const {
    return m_state != nullptr || m_wav != nullptr;
}

PcmFormat AudioFileReader::fileFormat() const {
    if (m_wav) {
        return PcmFormat{static_cast<double>(m_wav->rate()), m_wav->channels()};
    }
    if (!m_state) {
        // A closed reader reports rate 0 and 0 channels.
        return {};
    }
    return PcmFormat{static_cast<double>(m_state->codec->sample_rate), m_state->codec->ch_layout.nb_channels};
}

long AudioFileReader::setClientFormat(const PcmFormat& format) {
    if (!isOpen()) {
        return kNotOpen;
    }
    // The negated range test also rejects a NaN rate.
    if (format.channels < 1 || format.channels > 2 || !(format.sampleRate >= 1 && format.sampleRate <= 768000)) {
        return kBadFormat;
    }
    if (m_wav) {
        // The rate must match exactly: for example, 44100.5 for a 44100 Hz file goes through
        // FFmpeg.
        if (format.sampleRate == m_wav->rate() && format.channels == m_wav->channels()) {
            m_wavClientSet = true;
            return kOk;
        }
        // Another rate or channel count is FFmpeg's conversion.
        m_wav.reset();
        const long opened = openDecoded(m_path);
        if (opened != kOk) {
            return opened;
        }
    }
    // The FIFO starts with room for 1024 frames and grows as append writes. It is made anew on
    // every call, so any buffered audio is dropped.
    AudioFifoPtr fifo(ff().av_audio_fifo_alloc(AV_SAMPLE_FMT_S16, format.channels, 1024));
    if (!fifo) {
        return AVERROR(ENOMEM);
    }
    m_state->client = format;
    m_state->fifo = std::move(fifo);
    // The converter is reset so it is rebuilt for the new rate and channels.
    m_state->converter.reset();
    return kOk;
}

int64_t AudioFileReader::lengthFrames() const {
    if (m_wav) {
        return m_wav->frames();
    }
    if (!m_state) {
        return -1;
    }
    const AVStream* stream = m_state->stream();
    double seconds = -1;
    // The stream's duration, in its time base, comes first, then the container's in AV_TIME_BASE
    // units. For example, 441000 at 1/44100 is 10 s, which is 480000 frames for a 48000 Hz client.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0) {
        seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    } else if (m_state->format->duration != AV_NOPTS_VALUE && m_state->format->duration >= 0) {
        seconds = static_cast<double>(m_state->format->duration) / AV_TIME_BASE;
    }
    const double frames = seconds * m_state->client.sampleRate;
    // Lengths past 2^53 frames are not lengths any real file has.
    if (!(frames >= 0) || frames > 9007199254740992.0) {
        return -1;
    }
    return std::llround(frames);
}

int64_t AudioFileReader::read(int64_t frames, void* out) {
    // An open WAV whose client format was never set has no m_state and reports kNotOpen.
    if (m_wav && m_wavClientSet) {
        return m_wav->read(frames, out);
    }
    if (!m_state || !m_state->fifo) {
        return kNotOpen;
    }
    if (frames <= 0) {
        return 0;
    }
    State& s = *m_state;
    // decodeMore returns after each frame, so this loops until the FIFO holds `frames` or decoding
    // ends; near the end fewer frames are returned.
    while (ff().av_audio_fifo_size(s.fifo.get()) < frames && !s.ended) {
        const long status = s.decodeMore();
        if (status != kOk) {
            return status;
        }
    }
    const int available = ff().av_audio_fifo_size(s.fifo.get());
    const int count = static_cast<int>(std::min<int64_t>(frames, available));
    if (count <= 0) {
        return 0;
    }
    void* target = out;
    // av_audio_fifo_read takes an array of plane pointers; packed S16 uses only the first.
    const int got = ff().av_audio_fifo_read(s.fifo.get(), &target, count);
    if (got > 0) {
        s.readPosition += got;
    }
    return got;
}

long AudioFileReader::seek(int64_t frame) {
    if (m_wav && m_wavClientSet) {
        return m_wav->seek(frame) ? kOk : kBadFormat;
    }
    if (!m_state || !m_state->fifo) {
        return kNotOpen;
    }
    State& s = *m_state;
    // Negative targets clamp to the start.
    frame = std::max<int64_t>(frame, 0);
    const AVStream* stream = s.stream();
    const double seconds = static_cast<double>(frame) / s.client.sampleRate;
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    // For example, frame 88200 at 44100 Hz is 2 s; with time base 1/1000 and no start time this
    // gives time stamp 2000. The value is truncated, not rounded.
    const int64_t timestamp = start + static_cast<int64_t>(seconds / av_q2d(stream->time_base));
    const int result = seekMediaFile(s.format.get(), s.streamIndex, timestamp);
    if (result < 0) {
        return result;
    }
    // The decoder, FIFO and converter all hold audio from before the seek, so each is cleared.
    ff().avcodec_flush_buffers(s.codec.get());
    ff().av_audio_fifo_reset(s.fifo.get());
    s.converter.reset();
    s.flushed = false;
    s.ended = false;
    // Until a time stamp says otherwise, decoding resumes at the target.
    s.decodedPosition = frame;
    // Any audio the demuxer delivers before the target is dropped by append.
    s.dropBefore = frame;
    s.readPosition = frame;
    return kOk;
}

std::string AudioFileReader::statusText(long status) {
    switch (status) {
    case kOk:
        return "no error";
    case kNoAudioStream:
        return "no audio stream";
    case kNoDecoder:
        return "no decoder for the audio stream";
    case kBadFormat:
        return "unsupported or malformed audio format";
    case kNotOpen:
        return "no file open";
    case kNoFile:
        // kNoFile is -ENOENT, so the C library's text is used.
        return std::strerror(ENOENT);
    default:
        break;
    }
    // Every other code, FFmpeg's included, is described by ffmpegErrorText.
    return ffmpegErrorText(status);
}

}  // namespace oskit::media
