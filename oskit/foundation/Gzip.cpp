/*
 * Wraps zlib to gzip-compress a buffer in one pass, and to inflate zlib or gzip data into a buffer
 * grown up to a caller's limit. Both copy any failure code and zlib's message into the optional
 * ZlibFailure, and end any stream they set up before returning.
 */
#include "oskit/foundation/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace oskit {

namespace {

void report(ZlibFailure* failure, int code, const z_stream& stream, bool duringSetUp) {
    if (failure) {
        failure->code = code;
        failure->message = stream.msg ? stream.msg : "";
        failure->duringSetUp = duringSetUp;
    }
}

}  // namespace

std::optional<std::string> gzipCompress(std::string_view bytes, ZlibFailure* failure) {
    z_stream stream{};
    // Empty input is refused with code Z_OK. Sizes past UINT_MAX are refused because zlib's
    // avail_in is an unsigned int.
    if (bytes.empty() || bytes.size() > UINT_MAX) {
        report(failure, bytes.empty() ? Z_OK : Z_BUF_ERROR, stream, false);
        return std::nullopt;
    }
    // Window bits 15 + 16 ask for the gzip wrapper.
    const int setUp = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    if (setUp != Z_OK) {
        report(failure, setUp, stream, true);
        return std::nullopt;
    }
    // Enough for any input, so the whole stream is written in one finishing call.
    const uLong bound = std::max<uLong>(deflateBound(&stream, static_cast<uLong>(bytes.size())),
                                        static_cast<uLong>(bytes.size() * 1.01 + 21));
    std::string out(bound, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    int code = Z_OK;
    // Each pass restarts the output at total_out. The loop stops at the first code other than
    // Z_OK, and only Z_STREAM_END counts as success.
    while (code == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(out.data()) + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        code = deflate(&stream, Z_FINISH);
    }
    if (code != Z_STREAM_END) {
        report(failure, code, stream, false);
        deflateEnd(&stream);
        return std::nullopt;
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::optional<std::string> inflateZlibOrGzip(std::string_view bytes, std::size_t maxBytes, ZlibFailure* failure) {
    z_stream stream{};
    if (bytes.size() > UINT_MAX) {
        report(failure, Z_BUF_ERROR, stream, false);
        return std::nullopt;
    }
    // Window bits 32 + 15: zlib and gzip headers are both recognised.
    const int setUp = inflateInit2(&stream, 32 + 15);
    if (setUp != Z_OK) {
        report(failure, setUp, stream, true);
        return std::nullopt;
    }
    const std::size_t n = bytes.size();
    // The buffer starts at 1.5 times the input plus one, capped by maxBytes, so 1000 input bytes
    // give 1501. With maxBytes 0 the first pass fails at once with Z_MEM_ERROR.
    std::string out(std::min(maxBytes, n + n / 2 + 1), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(n);
    int code = Z_OK;
    while (code == Z_OK) {
        if (stream.total_out >= out.size()) {
            // Output that has already reached the limit is reported as Z_MEM_ERROR, so callers can
            // tell an oversized result by that code.
            if (out.size() >= maxBytes) {
                code = Z_MEM_ERROR;
                break;
            }
            // Grows by half at a time, as the input alone would make a bomb take many steps.
            out.resize(std::min(maxBytes, out.size() + std::max(n / 2, out.size() / 2) + 1));
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data()) + stream.total_out;
        // avail_out is an unsigned int, so one call is offered at most UINT_MAX bytes even when
        // the buffer is larger.
        stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - stream.total_out, UINT_MAX));
        // Truncated or empty input makes inflate return Z_BUF_ERROR once it can make no progress,
        // which ends the loop as a failure.
        code = inflate(&stream, Z_SYNC_FLUSH);
    }
    if (code != Z_STREAM_END) {
        report(failure, code, stream, false);
        inflateEnd(&stream);
        return std::nullopt;
    }
    out.resize(stream.total_out);
    // Even after a complete stream, a failing inflateEnd discards the result and is reported as
    // Z_STREAM_ERROR.
    if (inflateEnd(&stream) != Z_OK) {
        report(failure, Z_STREAM_ERROR, stream, false);
        return std::nullopt;
    }
    return out;
}

}  // namespace oskit
