/*
 * Loads a channel's configuration from a bundle's "<baseName>.cfg" resource. The file is read as a
 * plain property list first, and otherwise DES-ECB deciphered with a key built from text and
 * unarchived. encrypt does the reverse: archive, then encipher. A missing file yields an empty
 * dictionary.
 */
#include "channel_sdk/ChannelConfigFile.h"

#include "oskit/foundation/KeyedArchive.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/PropertyList.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

std::optional<std::string> readFile(const std::string& path, std::size_t limit) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    // The buffer holds one byte more than the limit, so an oversized file is refused rather than
    // cut short: with limit 4, a 5-byte file reads 5 bytes, and 5 > 4 gives nullopt.
    std::string bytes(limit + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const auto read = static_cast<std::size_t>(file.gcount());
    if (read > limit) {
        return std::nullopt;
    }
    bytes.resize(read);
    return bytes;
}

}  // namespace

std::optional<oskit::DesKey> ChannelConfigFile::desKeyFromText(std::string_view keyText) {
    if (keyText.empty()) {
        return std::nullopt;
    }
    // A single byte outside printable ASCII (0x20–0x7E) rejects the whole key text.
    for (char c : keyText) {
        if (c < 0x20 || c > 0x7E) {
            return std::nullopt;
        }
    }
    // At most eight characters are copied into a zeroed buffer, so shorter text is zero-padded:
    // "abc" becomes a, b, c followed by zero bytes. Longer text is cut after its eighth character.
    char buffer[9] = {};
    const std::size_t copied = std::min<std::size_t>(keyText.size(), sizeof buffer - 1);
    std::memcpy(buffer, keyText.data(), copied);
    oskit::DesKey key{};
    std::memcpy(key.data(), buffer, key.size());
    return key;
}

std::optional<std::string> ChannelConfigFile::decrypt(std::string_view bytes, std::string_view keyText,
                                                      const char* logPrefix) {
    const std::optional<oskit::DesKey> key = desKeyFromText(keyText);
    if (!key) {
        oskit::nsLog("%sthe configuration key is not printable ASCII text; the configuration cannot be deciphered",
                     logPrefix);
        return std::nullopt;
    }
    std::string reason;
    std::optional<std::string> plain = oskit::desEcbDecrypt(*key, bytes, &reason);
    // Only a failure whose reason names the legacy provider is logged here. Other decipher
    // failures return nullopt quietly and are reported by read.
    if (!plain && reason.find("legacy provider") != std::string::npos) {
        oskit::nsLog("%s%s", logPrefix, reason.c_str());
    }
    return plain;
}

std::optional<std::string> ChannelConfigFile::encrypt(const oskit::Value& configuration, std::string_view keyText) {
    const std::optional<oskit::DesKey> key = desKeyFromText(keyText);
    // A rejected key or a failed archive gives nullopt without enciphering anything.
    std::optional<std::string> archive = key ? oskit::archivedData(configuration) : std::nullopt;
    return archive ? oskit::desEcbEncrypt(*key, *archive) : std::nullopt;
}

oskit::Value ChannelConfigFile::read(const oskit::Bundle& bundle, const std::string& baseName,
                                     std::string_view keyText, const char* logPrefix) {
    oskit::Value configuration = oskit::Value(oskit::ValueDictionary());
    std::optional<std::string> path = bundle.pathForResource(baseName, "cfg");
    if (!path) {
        return configuration;
    }
    std::optional<std::string> bytes = readFile(*path, kMaxFileBytes);
    std::optional<oskit::Value> plain = bytes ? oskit::propertyListFromBytes(*bytes) : std::nullopt;
    // A plain list is accepted only as a non-empty dictionary. An empty or non-dictionary list
    // falls through to the enciphered path.
    if (plain && plain->isDictionary() && plain->count() > 0) {
        return *plain;
    }
    std::optional<std::string> archive = bytes ? decrypt(*bytes, keyText, logPrefix) : std::nullopt;
    std::optional<oskit::Value> archived = archive ? oskit::unarchivedValue(*archive) : std::nullopt;
    // A missing, non-dictionary or empty result is logged. An empty dictionary is still returned
    // below, while anything that is not a dictionary keeps the empty default.
    if (!archived || !archived->isDictionary() || archived->count() == 0) {
        oskit::nsLog("%s参数配置文件读取失败", logPrefix);
    }
    if (archived && archived->isDictionary()) {
        configuration = *archived;
    }
    return configuration;
}
