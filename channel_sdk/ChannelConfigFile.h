#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "oskit/foundation/Bundle.h"
#include "oskit/foundation/DesCipher.h"
#include "oskit/foundation/Value.h"

// The channel configuration file "<name>.cfg" of the application bundle, shared by the channel SDK
// and the platform's channel adapter: one dictionary, either as a property list or as a keyed
// archive enciphered with DES (ECB, PKCS#7) under a key made from a key text.
class ChannelConfigFile {
public:
    // The file's dictionary; empty when there is no file, and (with the log line "参数配置文件读取失败"
    // behind `logPrefix`) when it is neither a property list with entries nor a decipherable archive.
    static oskit::Value read(const oskit::Bundle& bundle, const std::string& baseName, std::string_view keyText,
                             const char* logPrefix);
    // The deciphered bytes; none when the key text is unusable or deciphering fails.
    static std::optional<std::string> decrypt(std::string_view bytes, std::string_view keyText, const char* logPrefix);
    // What the channel's tools write: the enciphered archive of `configuration`.
    static std::optional<std::string> encrypt(const oskit::Value& configuration, std::string_view keyText);
    // The DES key of a key text: the text written as a zero-terminated string into a zero-filled
    // 9-byte buffer, limited to the buffer (so at most 8 characters and the zero), and the first 8
    // bytes taken. Checked: none for empty text or text that is not printable ASCII.
    static std::optional<oskit::DesKey> desKeyFromText(std::string_view keyText);

    static constexpr std::size_t kMaxFileBytes = 1u << 20;
};
