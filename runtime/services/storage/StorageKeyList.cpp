/*
 * Measures the store's file, counts text in UTF-16 code units for the quota, and writes the key
 * list as JSON. storageFileBytes feeds storageKilobytes, whose result becomes the list's
 * currentSize in makeStorageKeyList. makeStorageKeyList passes each key to appendStorageKeyJson
 * for quoting and escaping.
 */
#include "runtime/services/storage/StorageKeyList.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>

namespace tavix {

std::optional<std::uint64_t> storageFileBytes(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

int storageKilobytes(std::optional<std::uint64_t> bytes) {
    if (!bytes) {
        return kStorageUnknownSizeKilobytes;
    }
    const std::uint64_t kilobytes = *bytes / 1024;
    // Integer division drops the remainder, so 3000 bytes give 2 kilobytes; a size past INT_MAX
    // kilobytes is clamped rather than wrapped.
    return kilobytes > INT_MAX ? INT_MAX : static_cast<int>(kilobytes);
}

std::uint64_t utf16Units(std::string_view wtf8) {
    std::uint64_t units = 0;
    // Worked: "é" (C3 A9) counts 1, a four-byte character F0 9F 98 80 counts 2, and a lone
    // surrogate ED A0 80 counts 1.
    for (const char c : wtf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes belong to the character their lead byte counted.
        units += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Lone surrogates are the three bytes ED A0 80 to ED BF BF.
void appendStorageKeyJson(std::string& out, std::string_view wtf8) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(wtf8[k]); };
    out += '"';
    for (size_t i = 0; i < wtf8.size(); ++i) {
        const unsigned char byte = at(i);
        unsigned escape = byte < 0x20 ? byte : 0x10000;
        if (byte == 0xED && i + 2 < wtf8.size() && (at(i + 1) & 0xE0) == 0xA0 && (at(i + 2) & 0xC0) == 0x80) {
            // Rebuilds the surrogate's code unit: ED A0 80 gives 0xD000 | 0x20 << 6 | 0 = 0xD800.
            escape = 0xD000 | (at(i + 1) & 0x3Fu) << 6 | (at(i + 2) & 0x3Fu);
            // Skips the two continuation bytes consumed here, so they are not copied raw.
            i += 2;
        }
        const char* shortForm = byte == '"'    ? "\\\""
                                : byte == '\\' ? "\\\\"
                                : byte == '\b' ? "\\b"
                                : byte == '\f' ? "\\f"
                                : byte == '\n' ? "\\n"
                                : byte == '\r' ? "\\r"
                                : byte == '\t' ? "\\t"
                                               : nullptr;
        if (shortForm) {
            out += shortForm;
        } else if (escape < 0x10000) {
            char text[8];
            // Six characters and the NUL fit the eight-byte buffer; the hex digits are lower case.
            std::snprintf(text, sizeof text, "\\u%04x", escape);
            out += text;
        } else {
            // Every other byte, including each byte of a well-formed multi-byte sequence, is
            // copied unchanged.
            out += static_cast<char>(byte);
        }
    }
    out += '"';
}

std::string makeStorageKeyList(int currentSizeKilobytes, const std::vector<std::string>& keys) {
    std::string out = "{\"limitSize\":" + std::to_string(kStorageLimitKilobytes) +
                      ",\"currentSize\":" + std::to_string(currentSizeKilobytes) + ",\"keys\":[";
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        appendStorageKeyJson(out, keys[i]);
    }
    out += "]}";
    return out;
}

}  // namespace tavix
