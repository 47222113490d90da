/*
 * Loads FFmpeg's five shared libraries at run time with dlopen and fills one process-wide table of
 * function pointers through dlsym. load() runs loadAll once through call_once and keeps its result
 * in g_loaded, while get() hands out the table. The table is assigned as a whole only after every
 * symbol resolved, so after a failed load every pointer stays null. The library names carry the
 * major versions of the compiled headers, so the code loaded matches the declarations the pointer
 * types come from.
 */
#include "oskit/media/FfmpegLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

namespace oskit::media {

namespace {

// Stays all null until a load in which every library and symbol was found.
FfmpegLibrary g_functions;
// Atomic so that loaded() can be read from any thread without going through the once_flag.
std::atomic<bool> g_loaded{false};

// The loop opens the libraries in this order, dependencies first; kLibraryCount sizes the handle
// array.
enum Library { kUtil, kResample, kScale, kCodec, kFormat, kLibraryCount };

// The libraries of the major versions the headers describe, dependencies first.
std::string soname(Library library) {
    // kFormat and the out-of-range kLibraryCount both fall through to the libavformat name below,
    // so every path returns a name; a major version N gives a name such as "libavcodec.so.N".
    switch (library) {
    case kUtil:
        return "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR);
    case kResample:
        return "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR);
    case kScale:
        return "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR);
    case kCodec:
        return "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR);
    case kFormat:
    case kLibraryCount:
        break;
    }
    return "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
}

// The function type is deduced from the table field, so each field's declared type decides the
// signature dlsym's address is cast to; a missing symbol leaves the field null and yields false.
template <typename Function>
bool bind(void* handle, const char* name, Function* out) {
    *out = reinterpret_cast<Function>(dlsym(handle, name));
    return *out != nullptr;
}

bool loadAll() {
    void* handles[kLibraryCount] = {};
    for (int i = 0; i < kLibraryCount; ++i) {
        // Kept open for the rest of the process: decoders may run until it ends.
        handles[i] = dlopen(soname(static_cast<Library>(i)).c_str(), RTLD_LAZY | RTLD_LOCAL);
        // The first library that cannot be opened ends the load before any symbol is bound.
        if (!handles[i]) {
            return false;
        }
    }
    // Bound into a local table first, so the shared one never holds a partly bound set.
    FfmpegLibrary functions;
    bool ok = true;
        // bind comes before `&& ok` so every symbol is still looked up after one failed; `ok &&
        // bind` would short-circuit and skip the rest.
        ok = bind(handles[kUtil], "av_audio_fifo_alloc", &functions.av_audio_fifo_alloc) && ok;
        ok = bind(handles[kUtil], "av_audio_fifo_free", &functions.av_audio_fifo_free) && ok;
        ok = bind(handles[kUtil], "av_audio_fifo_read", &functions.av_audio_fifo_read) && ok;
        ok = bind(handles[kUtil], "av_audio_fifo_reset", &functions.av_audio_fifo_reset) && ok;
        ok = bind(handles[kUtil], "av_audio_fifo_size", &functions.av_audio_fifo_size) && ok;
        ok = bind(handles[kUtil], "av_audio_fifo_write", &functions.av_audio_fifo_write) && ok;
        ok = bind(handles[kUtil], "av_channel_layout_compare", &functions.av_channel_layout_compare) && ok;
        ok = bind(handles[kUtil], "av_channel_layout_copy", &functions.av_channel_layout_copy) && ok;
        ok = bind(handles[kUtil], "av_channel_layout_default", &functions.av_channel_layout_default) && ok;
        ok = bind(handles[kUtil], "av_channel_layout_uninit", &functions.av_channel_layout_uninit) && ok;
        // Each name is looked up through the handle of the library that defines it, since
        // RTLD_LOCAL keeps their symbols out of the global scope.
        ok = bind(handles[kFormat], "av_find_best_stream", &functions.av_find_best_stream) && ok;
        ok = bind(handles[kUtil], "av_frame_alloc", &functions.av_frame_alloc) && ok;
        ok = bind(handles[kUtil], "av_frame_free", &functions.av_frame_free) && ok;
        ok = bind(handles[kUtil], "av_frame_unref", &functions.av_frame_unref) && ok;
        ok = bind(handles[kFormat], "av_guess_frame_rate", &functions.av_guess_frame_rate) && ok;
        ok = bind(handles[kUtil], "av_log_set_level", &functions.av_log_set_level) && ok;
        ok = bind(handles[kCodec], "av_packet_alloc", &functions.av_packet_alloc) && ok;
        ok = bind(handles[kCodec], "av_packet_free", &functions.av_packet_free) && ok;
        ok = bind(handles[kCodec], "av_packet_unref", &functions.av_packet_unref) && ok;
        ok = bind(handles[kFormat], "av_read_frame", &functions.av_read_frame) && ok;
        ok = bind(handles[kFormat], "av_seek_frame", &functions.av_seek_frame) && ok;
        ok = bind(handles[kUtil], "av_strerror", &functions.av_strerror) && ok;
        ok = bind(handles[kCodec], "avcodec_alloc_context3", &functions.avcodec_alloc_context3) && ok;
        ok = bind(handles[kCodec], "avcodec_flush_buffers", &functions.avcodec_flush_buffers) && ok;
        ok = bind(handles[kCodec], "avcodec_free_context", &functions.avcodec_free_context) && ok;
        ok = bind(handles[kCodec], "avcodec_open2", &functions.avcodec_open2) && ok;
        ok = bind(handles[kCodec], "avcodec_parameters_to_context", &functions.avcodec_parameters_to_context) && ok;
        ok = bind(handles[kCodec], "avcodec_receive_frame", &functions.avcodec_receive_frame) && ok;
        ok = bind(handles[kCodec], "avcodec_send_packet", &functions.avcodec_send_packet) && ok;
        ok = bind(handles[kFormat], "avformat_close_input", &functions.avformat_close_input) && ok;
        ok = bind(handles[kFormat], "avformat_find_stream_info", &functions.avformat_find_stream_info) && ok;
        ok = bind(handles[kFormat], "avformat_open_input", &functions.avformat_open_input) && ok;
        ok = bind(handles[kFormat], "avformat_seek_file", &functions.avformat_seek_file) && ok;
        ok = bind(handles[kResample], "swr_alloc_set_opts2", &functions.swr_alloc_set_opts2) && ok;
        ok = bind(handles[kResample], "swr_convert", &functions.swr_convert) && ok;
        ok = bind(handles[kResample], "swr_free", &functions.swr_free) && ok;
        ok = bind(handles[kResample], "swr_get_out_samples", &functions.swr_get_out_samples) && ok;
        ok = bind(handles[kResample], "swr_init", &functions.swr_init) && ok;
        ok = bind(handles[kScale], "sws_freeContext", &functions.sws_freeContext) && ok;
        ok = bind(handles[kScale], "sws_getCachedContext", &functions.sws_getCachedContext) && ok;
        ok = bind(handles[kScale], "sws_scale", &functions.sws_scale) && ok;
    if (ok) {
        // Copied only on full success.
        g_functions = functions;
    }
    return ok;
}

}  // namespace

// Concurrent first callers wait for the single loadAll; a failure is stored and never retried.
bool FfmpegLibrary::load() {
    static std::once_flag once;
    std::call_once(once, [] { g_loaded = loadAll(); });
    return g_loaded;
}

// Reads the flag only; unlike load() it never starts a load.
bool FfmpegLibrary::loaded() {
    return g_loaded;
}

// Callable before load(), but every pointer is null until a load has succeeded.
const FfmpegLibrary& FfmpegLibrary::get() {
    return g_functions;
}

}  // namespace oskit::media
