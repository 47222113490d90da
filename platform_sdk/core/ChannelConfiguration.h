#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "channel_sdk/ChannelConfigFile.h"
#include "oskit/foundation/Bundle.h"
#include "oskit/foundation/DesCipher.h"
#include "oskit/foundation/Value.h"

// The channel configuration: a file "<name>.cfg" in the main bundle (name and key text from
// DVSettings) holding one dictionary, either as a property list or as a keyed archive enciphered
// with DES (ECB, PKCS#7). Its "channel_type" is the channel code.
class ChannelConfiguration {
public:
    // The file's dictionary; empty when there is no file, and (with the log line "参数配置文件读取失败")
    // when it is neither a property list with entries nor a decipherable archive. Read anew each call.
    static oskit::Value readConfigurationFile(const oskit::Bundle& bundle = oskit::Bundle::main());
    // The deciphered bytes; none when the key text is unusable or deciphering fails.
    static std::optional<std::string> decryptConfigurationBytes(std::string_view bytes, std::string_view keyText);
    // What the channel's tools write: the enciphered archive of `configuration`.
    static std::optional<std::string> encryptConfiguration(const oskit::Value& configuration, std::string_view keyText);

    // The DES key of a key text: the text written as a zero-terminated string into a zero-filled
    // 9-byte buffer, limited to the buffer (so at most 8 characters and the zero), and the first 8
    // bytes taken. Checked: none for empty text or text that is not printable ASCII.
    static std::optional<oskit::DesKey> desKeyFromText(std::string_view keyText);

    // The channel code: "channel_type" of the start configuration when it is a dictionary with
    // entries holding it; else that of the file when the file gives entries (nothing when it lacks
    // the key); else "977".
    static oskit::Value channelCode(const oskit::Value& startConfiguration,
                                    const oskit::Bundle& bundle = oskit::Bundle::main());

    static constexpr const char* kLogPrefix = "[Vornal_iOS] ";
    static constexpr std::size_t kMaxFileBytes = ChannelConfigFile::kMaxFileBytes;
};
