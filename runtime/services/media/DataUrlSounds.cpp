/*
 * Turns data: URLs into sound files the engine can open, keeping one file for each distinct sound.
 * pathOf decodes a URL, looks up the hash of its bytes in m_files, and compares each file listed
 * under that hash byte by byte. It writes a new numbered file only when no file matches.
 * makeFolder creates the folder with mkdtemp on first need, and the destructor removes the folder
 * with everything in it. decode is static and needs no object.
 */
#include "runtime/services/media/DataUrlSounds.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/PercentEscape.h"
#include "runtime/core/Base64.h"
#include "runtime/core/Log.h"
#include "runtime/core/PlatformFiles.h"

namespace tavix {

namespace {

// True when the media-type part ends in ";base64", compared without ASCII case, so ";BASE64" also
// counts; a part shorter than the marker is never base64.
bool endsWithBase64(std::string_view meta) {
    constexpr std::string_view kMarker = ";base64";
    if (meta.size() < kMarker.size()) {
        return false;
    }
    return oskit::equalsIgnoringAsciiCase(meta.substr(meta.size() - kMarker.size()), kMarker);
}

}  // namespace

// The error_code overload reports a failed removal instead of throwing, and the failure is ignored
// here.
DataUrlSounds::~DataUrlSounds() {
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

bool DataUrlSounds::isDataUrl(const std::string& text) {
    return oskit::startsWithIgnoringAsciiCase(text, "data:");
}

bool DataUrlSounds::decode(const std::string& url, std::string* bytes) {
    // The first comma ends the header, so any later comma belongs to the payload.
    const size_t comma = url.find(',');
    if (!isDataUrl(url) || comma == std::string::npos) {
        return false;
    }
    // 5 is the length of "data:"; for example "data:audio/wav;base64,AAAA" gives meta
    // "audio/wav;base64" and payload "AAAA". The comma always lies at index 5 or later, because
    // "data:" has no comma.
    const std::string_view meta(url.data() + 5, comma - 5);
    const std::string_view payload(url.data() + comma + 1, url.size() - comma - 1);
    if (!endsWithBase64(meta)) {
        // Each byte takes one to three characters ("A" or "%41"), so a payload longer than 3 ×
        // kMaxBytes would decode to more than kMaxBytes and is refused undecoded.
        if (payload.size() > kMaxBytes * 3) {
            return false;
        }
        std::optional<std::string> decoded = oskit::percentDecoded(payload);
        // No value means the percent-decoding failed; an empty sound fails too.
        if (!decoded || decoded->empty() || decoded->size() > kMaxBytes) {
            return false;
        }
        *bytes = std::move(*decoded);
        return true;
    }
    // Four characters give at most three bytes; white space only lowers the count.
    if (payload.size() / 4 > kMaxBytes / 3 + 1) {
        return false;
    }
    *bytes = base64Decode(payload.data(), payload.size());
    // The bound above lets through slightly more than kMaxBytes: with 32 MiB that is 11184811
    // groups of four, up to 33554433 bytes. So the size is checked again here, and an empty result
    // fails.
    return !bytes->empty() && bytes->size() <= kMaxBytes;
}

bool DataUrlSounds::makeFolder() {
    if (!m_folder.empty()) {
        return true;
    }
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "tavix-sounds-XXXXXX").string();
    // mkdtemp replaces the X's in the string in place and creates the folder.
    if (error || !mkdtemp(pattern.data())) {
        logMessage(LogError, "Audio: no folder for data: sounds under %s", pattern.c_str());
        return false;
    }
    // Only a success sets m_folder, so a failed attempt is tried again on the next new sound.
    m_folder = pattern;
    return true;
}

std::string DataUrlSounds::pathOf(const std::string& url) {
    std::string bytes;
    if (!decode(url, &bytes)) {
        logMessage(LogError, "Audio: a data: URL that gives no sound (malformed, empty or over %zu bytes)",
                   kMaxBytes);
        return {};
    }
    // operator[] creates an empty list for a new hash, and files refers into the map, so the
    // push_back below records the path there.
    std::vector<std::string>& files = m_files[std::hash<std::string>{}(bytes)];
    for (const std::string& path : files) {
        // Equal hashes alone are not trusted: each listed file is read back and compared with the
        // bytes.
        const ByteBuffer held = readFile(path);
        if (held.size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), held.data())) {
            return path;
        }
    }
    if (!makeFolder()) {
        return {};
    }
    // The counter is pre-incremented and never goes down, so the first file is "sound-1" and names
    // never repeat within the folder.
    const std::string path = m_folder + "/sound-" + std::to_string(++m_count);
    // A failed write records nothing, so the same URL is written again on its next call.
    if (!writeFile(path, bytes.data(), bytes.size())) {
        logMessage(LogError, "Audio: could not write %s", path.c_str());
        return {};
    }
    files.push_back(path);
    return path;
}

}  // namespace tavix
