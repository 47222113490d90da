/*
 * Wraps the platform's gzip helpers for request and reply bodies. Compression logs an empty input
 * or a zlib failure, and picks the message table by whether zlib failed while setting up or while
 * deflating. Decompression logs nothing and caps its output at kMaxInflatedBytes.
 */
#include "platform_sdk/core/qznLFCGzipUtillity.h"

#include "oskit/foundation/Gzip.h"
#include "oskit/foundation/Log.h"

#include <zlib.h>

namespace {

// This method name is put at the front of every compression log line.
constexpr const char* kGzipMethod = "+[qznLFCGzipUtillity gzipData:]";

// Messages for codes returned while setting up the deflate stream; any other code gets a generic
// text.
const char* setUpErrorText(int code) {
    switch (code) {
    case Z_STREAM_ERROR:
        return "Invalid parameter passed in to function.";
    case Z_MEM_ERROR:
        return "Insufficient memory.";
    case Z_VERSION_ERROR:
        return "The version of zlib.h and the version of the library linked do not match.";
    default:
        return "Unknown error code.";
    }
}

// Messages for codes returned while compressing; any other code gets the same generic text.
const char* compressionErrorText(int code) {
    switch (code) {
    case Z_ERRNO:
        return "Error occured while reading file.";
    case Z_STREAM_ERROR:
        return "The stream state was inconsistent (e.g., next_in or next_out was NULL).";
    case Z_DATA_ERROR:
        return "The deflate data was invalid or incomplete.";
    case Z_MEM_ERROR:
        return "Memory could not be allocated for processing.";
    case Z_BUF_ERROR:
        return "Ran out of output buffer for writing compressed bytes.";
    case Z_VERSION_ERROR:
        return "The version of zlib.h and the version of the library linked do not match.";
    default:
        return "Unknown error code.";
    }
}

}  // namespace

std::optional<std::string> qznLFCGzipUtillity::gzipData(std::string_view data) {
    if (data.empty()) {
        oskit::nsLog("%s: Error: Can't compress an empty or nil NSData object", kGzipMethod);
        return std::nullopt;
    }
    oskit::ZlibFailure failure;
    std::optional<std::string> compressed = oskit::gzipCompress(data, &failure);
    if (compressed) {
        return compressed;
    }
    // The failure record says which phase failed, and that decides the message table.
    if (failure.duringSetUp) {
        oskit::nsLog("initError的值 = %d --- %s:deflateInit2() Error: \"%s\" Message: \"%s\"", failure.code, kGzipMethod,
                     setUpErrorText(failure.code), failure.message.c_str());
    } else {
        oskit::nsLog("%s:zlib error while attempting compression: \"%s\" Message: \"%s\"", kGzipMethod,
                     compressionErrorText(failure.code), failure.message.c_str());
    }
    return std::nullopt;
}

std::optional<std::string> qznLFCGzipUtillity::uncompressZippedData(std::string_view data) {
    // Empty input is a success with empty output, unlike gzipData, which refuses it.
    if (data.empty()) {
        return std::string();
    }
    return oskit::inflateZlibOrGzip(data, kMaxInflatedBytes);
}
