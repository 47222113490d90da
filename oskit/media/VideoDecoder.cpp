/*
 * Decodes a media file into RGBA pictures and interleaved 16-bit sound through the dynamically
 * loaded FFmpeg functions. open() loads the library, opens the file, picks the best video stream
 * (cover pictures excluded) and the best audio stream, opens their decoders and discards every
 * other stream. All per-file state lives in a State that m_state holds only after a fully
 * successful open. next() first drains whichever decoder has output waiting, otherwise reads and
 * routes one more packet, and at the end of the file flushes both decoders once before reporting
 * End. seek() moves the file and flushes the decoders and the resampler, and it resets the times
 * used for frames without time stamps.
 */
#include "oskit/media/VideoDecoder.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
}

#include "oskit/media/FfmpegSupport.h"

namespace oskit::media {

namespace {

// Taken as int64_t so that width * height cannot overflow before it is compared with kMaxPixels.
bool pictureSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= VideoDecoder::kMaxSide && height <= VideoDecoder::kMaxSide &&
           width * height <= VideoDecoder::kMaxPixels;
}

}  // namespace

struct VideoDecoder::State {
    FormatContextPtr format;
    CodecContextPtr video;
    CodecContextPtr audio;
    int videoIndex = -1;
    int audioIndex = -1;
    // Allocated with the state; open() refuses to continue when either allocation is null.
    FramePtr frame{ff().av_frame_alloc()};
    PacketPtr packet{ff().av_packet_alloc()};
    SwsContextPtr scaler;
    SampleConverter converter;
    int soundRate = 0;
    int soundChannels = 0;
    // The picture time, 25 frames a second, used when no frame rate can be guessed.
    double frameDuration = 0.04;
    // The time given to a picture that has no time stamp: where the previous one ended.
    double nextPictureTime = 0;
    double nextSoundTime = 0;
    // True once both decoders have been sent the end-of-input packet.
    bool flushed = false;
    bool videoDone = false;
    bool audioDone = false;
    // Counts consecutive failures; every received frame sets it back to 0.
    int errors = 0;

    // `index` must be videoIndex or audioIndex and at least 0.
    const AVStream& stream(int index) const { return *format->streams[index]; }

    // Counts a decode error; false once a run of them says the file is broken.
    bool tolerate() { return ++errors <= kMaxConsecutiveDecodeErrors; }

    long picture(VideoPicture* out) {
        const AVFrame& f = *frame;
        // Checked on each frame too, since the declared size can be absent and can change
        // mid-stream.
        if (!pictureSizeAllowed(f.width, f.height)) {
            return kTooLarge;
        }
        // sws_getCachedContext returns the old context when the parameters are unchanged and
        // otherwise frees it and makes a new one, so ownership is released into the call and taken
        // back.
        scaler.reset(ff().sws_getCachedContext(scaler.release(), f.width, f.height, static_cast<AVPixelFormat>(f.format),
                                          f.width, f.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                          nullptr));
        if (!scaler) {
            return kBadFormat;
        }
        out->width = f.width;
        out->height = f.height;
        // Tightly packed rows of 4 bytes a pixel: 640 by 360 needs 921600 bytes.
        out->rgba.resize(static_cast<size_t>(f.width) * f.height * 4);
        uint8_t* planes[4] = {out->rgba.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {f.width * 4, 0, 0, 0};
        // sws_scale returns the height of the output it wrote; anything short of the full picture
        // counts as a failure.
        if (ff().sws_scale(scaler.get(), f.data, f.linesize, 0, f.height, planes, strides) != f.height) {
            return kBadFormat;
        }
        const int64_t stamp = f.best_effort_timestamp;
        out->time = stamp == AV_NOPTS_VALUE ? nextPictureTime : streamSeconds(stream(videoIndex), stamp);
        out->duration = frameDuration;
        nextPictureTime = out->time + frameDuration;
        return kOk;
    }

    long sound(VideoSound* out) {
        const int count = converter.convert(*frame, soundRate, soundChannels, &out->pcm);
        if (count < 0) {
            return count;
        }
        const int64_t stamp = frame->best_effort_timestamp;
        out->time = stamp == AV_NOPTS_VALUE ? nextSoundTime : streamSeconds(stream(audioIndex), stamp);
        out->frames = count;
        // Without time stamps the next sound follows on: 1024 frames at 48000 Hz move it on by
        // about 21.3 ms.
        nextSoundTime = out->time + static_cast<double>(count) / soundRate;
        return kOk;
    }

    // One decoder's next output: 1 with a frame in `frame`, 0 for none yet, negative on failure.
    int receive(AVCodecContext* codec, bool* done) {
        // A received frame also ends any run of errors.
        const int result = ff().avcodec_receive_frame(codec, frame.get());
        if (result >= 0) {
            errors = 0;
            return 1;
        }
        // EOF marks the decoder finished; EAGAIN only means it needs more input; any other error
        // is swallowed as 0 until the run of errors grows too long.
        if (result == AVERROR_EOF) {
            *done = true;
        } else if (result != AVERROR(EAGAIN) && !tolerate()) {
            return result;
        }
        return 0;
    }
};

VideoDecoder::VideoDecoder() = default;

VideoDecoder::~VideoDecoder() = default;

long VideoDecoder::open(const std::string& path) {
    // The previous file is dropped first, so a failed open leaves the decoder closed.
    m_state.reset();
    if (!FfmpegLibrary::load()) {
        return kNothingToPlay;
    }
    auto state = std::make_unique<State>();
    if (!state->frame || !state->packet) {
        return AVERROR(ENOMEM);
    }
    int result = openMediaFile(path, &state->format);
    if (result < 0) {
        return result;
    }
    AVFormatContext* raw = state->format.get();
    const AVCodec* videoDecoder = nullptr;
    const int video = ff().av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &videoDecoder, 0);
    // A cover picture in a sound file is not a video.
    if (video >= 0 && !(raw->streams[video]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        const AVCodecParameters& parameters = *raw->streams[video]->codecpar;
        // A declared size is checked only when one is given; an absent one is left to the check on
        // each frame.
        if ((parameters.width || parameters.height) && !pictureSizeAllowed(parameters.width, parameters.height)) {
            return kTooLarge;
        }
        // A video decoder that cannot be opened is skipped, so the file can still play as sound
        // only.
        if (openStreamDecoder(*raw->streams[video], videoDecoder, &state->video) >= 0) {
            state->videoIndex = video;
            const AVRational rate = ff().av_guess_frame_rate(raw, raw->streams[video], nullptr);
            // Rates outside 1 to 1000 frames a second are ignored; 30000/1001 gives about 0.0334 s
            // a frame.
            if (rate.num > 0 && rate.den > 0 && av_q2d(rate) >= 1 && av_q2d(rate) <= 1000) {
                state->frameDuration = 1 / av_q2d(rate);
            }
        }
    }
    const AVCodec* audioDecoder = nullptr;
    // The video stream is passed as the related stream, so the sound chosen belongs with the
    // picture; with no video it is negative and ignored.
    const int audio = ff().av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, video, &audioDecoder, 0);
    if (audio >= 0 && openStreamDecoder(*raw->streams[audio], audioDecoder, &state->audio) >= 0) {
        const int rate = state->audio->sample_rate;
        const int channels = state->audio->ch_layout.nb_channels;
        // Sound with implausible rates or channel counts is dropped. Output is mono or stereo, so
        // 6 channels are mixed down to 2.
        if (rate > 0 && rate <= 768000 && channels > 0 && channels <= 64) {
            state->audioIndex = audio;
            state->soundRate = rate;
            state->soundChannels = std::min(channels, 2);
        } else {
            state->audio.reset();
        }
    }
    if (state->videoIndex < 0 && state->audioIndex < 0) {
        return kNothingToPlay;
    }
    // Packets of other streams are discarded, so reading spends no time on them.
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        if (static_cast<int>(i) != state->videoIndex && static_cast<int>(i) != state->audioIndex) {
            raw->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    m_state = std::move(state);
    return kOk;
}

bool VideoDecoder::hasVideo() const {
    return m_state && m_state->video;
}

bool VideoDecoder::hasAudio() const {
    return m_state && m_state->audio;
}

int VideoDecoder::soundRate() const {
    return m_state ? m_state->soundRate : 0;
}

int VideoDecoder::soundChannels() const {
    return m_state ? m_state->soundChannels : 0;
}

double VideoDecoder::declaredDuration() const {
    if (!m_state) {
        return 0;
    }
    const AVFormatContext& format = *m_state->format;
    double seconds = 0;
    // The container's duration is in AV_TIME_BASE units; only without it is the longest of the
    // chosen streams' durations used.
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0) {
        seconds = static_cast<double>(format.duration) / AV_TIME_BASE;
    } else {
        for (const int index : {m_state->videoIndex, m_state->audioIndex}) {
            if (index >= 0) {
                const AVStream& stream = m_state->stream(index);
                if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
                    seconds = std::max(seconds, static_cast<double>(stream.duration) * av_q2d(stream.time_base));
                }
            }
        }
    }
    // Anything not finite or not positive counts as unknown, i.e. 0.
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

VideoDecoder::Output VideoDecoder::next(VideoPicture* picture, VideoSound* sound, long* status) {
    *status = kOk;
    if (!m_state) {
        *status = kNotOpen;
        return Output::Failed;
    }
    State& s = *m_state;
    // Each decoder's waiting output comes out before more of the file is read.
    struct Stream {
        AVCodecContext* codec;
        bool* done;
        Output kind;
    };
    // Video is asked first in each round, so when both decoders have output the picture comes out
    // first.
    const Stream streams[] = {{s.video.get(), &s.videoDone, Output::Picture},
                              {s.audio.get(), &s.audioDone, Output::Sound}};
    while (true) {
        for (const Stream& stream : streams) {
            if (!stream.codec || *stream.done) {
                continue;
            }
            const int got = s.receive(stream.codec, stream.done);
            if (got < 0) {
                *status = got;
                return Output::Failed;
            }
            if (got > 0) {
                *status = stream.kind == Output::Picture ? s.picture(picture) : s.sound(sound);
                // The frame is released whether or not converting it succeeded.
                ff().av_frame_unref(s.frame.get());
                return *status == kOk ? stream.kind : Output::Failed;
            }
        }
        const bool videoOver = !s.video || s.videoDone;
        const bool audioOver = !s.audio || s.audioDone;
        // Once flushed, a round in which neither decoder produced anything means the file is used
        // up.
        if ((videoOver && audioOver) || s.flushed) {
            // After the flush a decoder that asks for more input has nothing left either.
            s.videoDone = s.audioDone = true;
            return Output::End;
        }
        // One packet a round; the loop then asks the decoders again.
        int result = ff().av_read_frame(s.format.get(), s.packet.get());
        if (result < 0) {
            // The end of the file, or a read error: what the decoders hold still comes out.
            for (AVCodecContext* codec : {s.video.get(), s.audio.get()}) {
                if (codec) {
                    // A null packet puts the decoder into draining, after which it returns what it
                    // still holds and then EOF.
                    ff().avcodec_send_packet(codec, nullptr);
                }
            }
            s.flushed = true;
            continue;
        }
        // Packets of any other stream are released without being decoded.
        AVCodecContext* codec = s.packet->stream_index == s.videoIndex   ? s.video.get()
                                : s.packet->stream_index == s.audioIndex ? s.audio.get()
                                                                         : nullptr;
        if (codec) {
            result = ff().avcodec_send_packet(codec, s.packet.get());
            // A send failure counts toward the same run of errors as a failed receive.
            if (result < 0 && result != AVERROR(EAGAIN) && !s.tolerate()) {
                ff().av_packet_unref(s.packet.get());
                *status = result;
                return Output::Failed;
            }
        }
        ff().av_packet_unref(s.packet.get());
    }
}

long VideoDecoder::seek(double seconds) {
    if (!m_state) {
        return kNotOpen;
    }
    State& s = *m_state;
    // Negative times are clamped to the start of the file.
    seconds = std::max(0.0, seconds);
    const int64_t start = s.format->start_time == AV_NOPTS_VALUE ? 0 : s.format->start_time;
    // Counted from the file's start time in AV_TIME_BASE units: 2.5 s from a start of 0 gives
    // 2500000.
    const int64_t target = start + static_cast<int64_t>(seconds * AV_TIME_BASE);
    // Stream -1 makes the timestamp be read in AV_TIME_BASE units.
    const int result = seekMediaFile(s.format.get(), -1, target);
    if (result < 0) {
        return result;
    }
    for (AVCodecContext* codec : {s.video.get(), s.audio.get()}) {
        if (codec) {
            // Drops the frames decoded before the seek so that none of them comes out after it.
            ff().avcodec_flush_buffers(codec);
        }
    }
    // The resampler may hold sound from before the seek; it is rebuilt on the next frame.
    s.converter.reset();
    s.flushed = false;
    s.videoDone = false;
    s.audioDone = false;
    s.errors = 0;
    // Frames without time stamps are placed from the requested time on.
    s.nextPictureTime = seconds;
    s.nextSoundTime = seconds;
    return kOk;
}

std::string VideoDecoder::statusText(long status) {
    // This class's own status codes have fixed texts; any other status is handed to FFmpeg's text.
    switch (status) {
    case kOk:
        return "no error";
    case kNothingToPlay:
        return "no video or audio stream that can be decoded";
    case kTooLarge:
        return "the pictures are too large";
    case kNotOpen:
        return "no file open";
    case kBadFormat:
        return "unsupported or malformed picture or sound format";
    default:
        break;
    }
    return ffmpegErrorText(status);
}

}  // namespace oskit::media
