/*
 * Gives each FFmpeg object a unique_ptr type whose deleter calls the matching FFmpeg free function
 * through ff(), so an owner releases it on every exit path. Five deleters pass the address of
 * their own parameter copy to free functions that take a pointer to a pointer and null it. The
 * FIFO and scaler deleters pass the pointer itself.
 */
#pragma once

#include <memory>

#include "oskit/media/FfmpegLibrary.h"

namespace oskit::media {

// Owners of FFmpeg's objects, each freed with its own function.
struct FormatContextDeleter {
    // avformat_close_input closes the input and also frees the context.
    void operator()(AVFormatContext* context) const { ff().avformat_close_input(&context); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { ff().avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { ff().av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { ff().av_packet_free(&packet); }
};
struct SwrContextDeleter {
    void operator()(SwrContext* context) const { ff().swr_free(&context); }
};
struct AudioFifoDeleter {
    void operator()(AVAudioFifo* fifo) const { ff().av_audio_fifo_free(fifo); }
};
struct SwsContextDeleter {
    void operator()(SwsContext* context) const { ff().sws_freeContext(context); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextDeleter>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;

}  // namespace oskit::media
