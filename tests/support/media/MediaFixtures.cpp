/*
 * Builds the audio and video files that media tests read, and reads WAV output back for checking.
 * writeSineWav assembles a 16-bit PCM WAV file byte by byte. writeEncodedMedia drives FFmpeg:
 * openStream sets up one encoder and container stream per kind, then writeAudioFrame and
 * writeVideoFrame fill a shared per-stream AVFrame and pass it to drain, which moves every ready
 * packet into the container. Each Stream's `next` counter is the time cursor that decides
 * interleaving, and a final drain with no frame flushes each encoder before the trailer.
 * readWavChannel and toneFrequency turn a decoded WAV back into a measured pitch.
 */
#include "tests/support/media/MediaFixtures.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace testsupport {

namespace {

// Appends the low 16 bits little-endian, as RIFF requires; higher bits are dropped.
void put16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}

// Little-endian 32-bit: low half first, so 0x12345678 becomes bytes 78 56 34 12.
void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

double sineAt(int64_t frame, int rate, double frequency) {
    // Amplitude 0.5 keeps every sample at half of full scale, so scaling by 32767 peaks near 16383
    // and never clips.
    return 0.5 * std::sin(2 * M_PI * frequency * static_cast<double>(frame) / rate);
}

// One encoder and its container stream; `next` counts samples for audio and pictures for video,
// and is also the next frame's pts in the codec time base.
struct Stream {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    int64_t next = 0;
    // The AVStream itself is owned and freed by the format context, so only the codec and frame
    // are released here.
    ~Stream() {
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }
};

// Sends one frame (or nullptr to flush) and writes every packet the encoder then has ready; after
// a nullptr call this encoder accepts no further frames.
bool drain(AVFormatContext* format, Stream& s, AVFrame* frame) {
    if (avcodec_send_frame(s.codec, frame) < 0) {
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (true) {
        const int result = avcodec_receive_packet(s.codec, packet);
        // EAGAIN means the encoder wants more input and EOF that a flush is finished; neither is a
        // failure.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            break;
        }
        if (result < 0) {
            ok = false;
            break;
        }
        // A picture lasts one frame; without a duration the container cuts the last one off.
        if (packet->duration <= 0 && s.codec->codec_type == AVMEDIA_TYPE_VIDEO) {
            packet->duration = 1;
        }
        // The muxer may choose its own stream time base in write_header, so packet times are
        // converted from the codec's base.
        av_packet_rescale_ts(packet, s.codec->time_base, s.stream->time_base);
        packet->stream_index = s.stream->index;
        if (av_interleaved_write_frame(format, packet) < 0) {
            ok = false;
            break;
        }
    }
    av_packet_free(&packet);
    return ok;
}

// Must run before avformat_write_header, because the stream's codec parameters are copied from the
// opened encoder.
bool openStream(AVFormatContext* format, Stream& s, const char* name, const EncodedMedia& media, bool video) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(name);
    if (!encoder) {
        return false;
    }
    s.stream = avformat_new_stream(format, nullptr);
    s.codec = avcodec_alloc_context3(encoder);
    s.frame = av_frame_alloc();
    if (!s.stream || !s.codec || !s.frame) {
        return false;
    }
    if (video) {
        s.codec->width = media.width;
        s.codec->height = media.height;
        s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
        s.codec->time_base = AVRational{1, media.fps};
        s.codec->framerate = AVRational{media.fps, 1};
        s.codec->gop_size = 5;
        s.codec->bit_rate = 200000;
    } else {
        s.codec->sample_rate = media.rate;
        av_channel_layout_default(&s.codec->ch_layout, media.channels);
        // Takes the encoder's first supported sample format; writeAudioFrame writes float, 32-bit
        // or 16-bit samples to match it.
        s.codec->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        s.codec->time_base = AVRational{1, media.rate};
        s.codec->bit_rate = 128000;
        // Lets encoders flagged experimental open at all.
        s.codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    }
    // Containers such as MP4 want codec setup data in the file header rather than in each packet.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) {
        s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(s.codec, encoder, nullptr) < 0 ||
        avcodec_parameters_from_context(s.stream->codecpar, s.codec) < 0) {
        return false;
    }
    s.stream->time_base = s.codec->time_base;
    return true;
}

bool writeAudioFrame(AVFormatContext* format, Stream& s, const EncodedMedia& media) {
    // Encoders with a fixed frame size get exactly that many samples; others get 1024. The last
    // frame may be shorter: 44100 samples at 1024 gives 43 full frames and one of 68.
    const int size = s.codec->frame_size > 0 ? s.codec->frame_size : 1024;
    const int count = static_cast<int>(std::min<int64_t>(size, media.frames - s.next));
    AVFrame* frame = s.frame;
    av_frame_unref(frame);
    frame->nb_samples = count;
    frame->format = s.codec->sample_fmt;
    frame->sample_rate = media.rate;
    av_channel_layout_copy(&frame->ch_layout, &s.codec->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0) {
        return false;
    }
    const bool planar = av_sample_fmt_is_planar(s.codec->sample_fmt);
    for (int i = 0; i < count; ++i) {
        const double value = sineAt(s.next + i, media.rate, media.frequency);
        for (int c = 0; c < media.channels; ++c) {
            // Planar formats put each channel in its own plane indexed by sample; packed formats
            // interleave them, so sample 3 of channel 1 in stereo sits at index 7.
            const int index = planar ? i : i * media.channels + c;
            uint8_t* plane = frame->extended_data[planar ? c : 0];
            switch (s.codec->sample_fmt) {
            case AV_SAMPLE_FMT_FLT:
            case AV_SAMPLE_FMT_FLTP:
                reinterpret_cast<float*>(plane)[index] = static_cast<float>(value);
                break;
            case AV_SAMPLE_FMT_S32:
            case AV_SAMPLE_FMT_S32P:
                reinterpret_cast<int32_t*>(plane)[index] = static_cast<int32_t>(value * 2147483647.0);
                break;
            default:
                reinterpret_cast<int16_t*>(plane)[index] = static_cast<int16_t>(value * 32767.0);
                break;
            }
        }
    }
    frame->pts = s.next;
    s.next += count;
    return drain(format, s, frame);
}

bool writeVideoFrame(AVFormatContext* format, Stream& s, const EncodedMedia& media) {
    AVFrame* frame = s.frame;
    av_frame_unref(frame);
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = media.width;
    frame->height = media.height;
    if (av_frame_get_buffer(frame, 0) < 0) {
        return false;
    }
    // A bright bar moves one step right each frame over a dark red ground.
    const int bar = static_cast<int>(s.next * 8 % media.width);
    for (int y = 0; y < media.height; ++y) {
        for (int x = 0; x < media.width; ++x) {
            frame->data[0][y * frame->linesize[0] + x] = (x >= bar && x < bar + 8) ? 235 : 60;
        }
    }
    // YUV 4:2:0 chroma planes are half width and half height; the fixed U and V values give the
    // whole picture one tint.
    for (int y = 0; y < media.height / 2; ++y) {
        for (int x = 0; x < media.width / 2; ++x) {
            frame->data[1][y * frame->linesize[1] + x] = 110;
            frame->data[2][y * frame->linesize[2] + x] = 200;
        }
    }
    frame->pts = s.next++;
    return drain(format, s, frame);
}

}  // namespace

// Writes a 44-byte header followed by the samples. For 44100 frames of stereo, dataBytes is 176400
// and the RIFF size is 176436.
bool writeSineWav(const std::string& path, int rate, int channels, int64_t frames, double frequency) {
    const uint64_t dataBytes = static_cast<uint64_t>(frames) * channels * 2;
    std::string out;
    out += "RIFF";
    put32(out, static_cast<uint32_t>(36 + dataBytes));
    out += "WAVEfmt ";
    // A "fmt " chunk size of 16 and format code 1 mark plain PCM; then channels, rate, byte rate,
    // block align and bits per sample.
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<uint32_t>(channels));
    put32(out, static_cast<uint32_t>(rate));
    put32(out, static_cast<uint32_t>(rate * channels * 2));
    put16(out, static_cast<uint32_t>(channels * 2));
    put16(out, 16);
    out += "data";
    put32(out, static_cast<uint32_t>(dataBytes));
    out.reserve(out.size() + dataBytes);
    for (int64_t i = 0; i < frames; ++i) {
        const auto sample = static_cast<int16_t>(sineAt(i, rate, frequency) * 32767.0);
        for (int c = 0; c < channels; ++c) {
            put16(out, static_cast<uint16_t>(sample));
        }
    }
    std::ofstream file(path, std::ios::binary);
    file << out;
    return static_cast<bool>(file);
}

bool writeEncodedMedia(const std::string& path, const EncodedMedia& media) {
    AVFormatContext* format = nullptr;
    // The container is picked from the path's extension.
    if (avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str()) < 0) {
        return false;
    }
    bool ok = true;
    {
        Stream audio, video;
        const bool hasAudio = !media.audioCodec.empty();
        const bool hasVideo = !media.videoCodec.empty();
        if (hasVideo) {
            ok = ok && openStream(format, video, media.videoCodec.c_str(), media, true);
        }
        if (hasAudio) {
            ok = ok && openStream(format, audio, media.audioCodec.c_str(), media, false);
        }
        ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
        ok = ok && avformat_write_header(format, nullptr) >= 0;
        // Interleaved by time, as a player expects.
        while (ok) {
            const double audioTime = hasAudio && audio.next < media.frames
                                         ? static_cast<double>(audio.next) / media.rate
                                         : INFINITY;
            const double videoTime = hasVideo && video.next < media.videoFrames
                                         ? static_cast<double>(video.next) / media.fps
                                         : INFINITY;
            if (std::isinf(audioTime) && std::isinf(videoTime)) {
                break;
            }
            ok = audioTime <= videoTime ? writeAudioFrame(format, audio, media)
                                        : writeVideoFrame(format, video, media);
        }
        // Flushing only after both streams have run out lets each encoder release its delayed
        // packets.
        if (ok && hasAudio) {
            ok = drain(format, audio, nullptr);
        }
        if (ok && hasVideo) {
            ok = drain(format, video, nullptr);
        }
        ok = ok && av_write_trailer(format) >= 0;
        if (format->pb) {
            avio_closep(&format->pb);
        }
    }
    avformat_free_context(format);
    return ok;
}

// One second gives 44100 stereo samples and 10 pictures.
EncodedMedia tinyVideo(double seconds) {
    EncodedMedia media;
    media.audioCodec = "aac";
    media.rate = 44100;
    media.channels = 2;
    media.frames = static_cast<int64_t>(seconds * media.rate);
    media.videoCodec = "mpeg4";
    media.fps = 10;
    media.videoFrames = static_cast<int>(seconds * media.fps);
    return media;
}

// A "fmt " chunk must come before "data"; otherwise bits stays 0 and the read fails.
bool readWavChannel(const std::string& path, std::vector<int16_t>* samples, int* rate, int* channels) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return false;
    }
    auto read16 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
    };
    auto read32 = [&](size_t at) { return read16(at) | (read16(at + 2) << 16); };
    size_t at = 12;
    int bits = 0;
    *channels = 0;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        uint64_t size = read32(at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            *channels = static_cast<int>(read16(body + 2));
            *rate = static_cast<int>(read32(body + 4));
            bits = static_cast<int>(read16(body + 14));
        } else if (id == "data") {
            // A writer that could not seek back leaves the size open: the data runs to the end.
            if (size == 0 || size == 0xffffffffu || body + size > bytes.size()) {
                size = bytes.size() - body;
            }
            if (bits != 16 || *channels <= 0) {
                return false;
            }
            samples->clear();
            const size_t frameBytes = static_cast<size_t>(*channels) * 2;
            // Keeps only the first two bytes of each frame, the first channel; stereo steps 4
            // bytes at a time.
            for (size_t f = body; f + frameBytes <= body + size; f += frameBytes) {
                samples->push_back(static_cast<int16_t>(read16(f)));
            }
            return true;
        }
        // RIFF pads chunks of odd size with one byte, so the next chunk starts at an even offset.
        at = body + size + (size & 1);
    }
    return false;
}

// Each full sine period changes sign twice, so one second of a 440 Hz tone gives about 880 changes
// and returns about 440.
double toneFrequency(const std::vector<int16_t>& interleaved, int channels, double rate) {
    int crossings = 0;
    const size_t frames = interleaved.size() / channels;
    for (size_t i = 1; i < frames; ++i) {
        if ((interleaved[(i - 1) * channels] < 0) != (interleaved[i * channels] < 0)) {
            ++crossings;
        }
    }
    return frames ? crossings / 2.0 / (static_cast<double>(frames) / rate) : 0;
}

}  // namespace testsupport
