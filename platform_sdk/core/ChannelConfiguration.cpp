/*
 * Gives a thin front over ChannelConfigFile: the cipher calls pass straight through. Reading adds
 * the file name and key text from the current DVSettings and this class's log prefix.
 */
#include "platform_sdk/core/ChannelConfiguration.h"

#include "channel_sdk/ChannelConfigFile.h"
#include "platform_sdk/core/DVSettings.h"

std::optional<oskit::DesKey> ChannelConfiguration::desKeyFromText(std::string_view keyText) {
    return ChannelConfigFile::desKeyFromText(keyText);
}

std::optional<std::string> ChannelConfiguration::decryptConfigurationBytes(std::string_view bytes,
                                                                           std::string_view keyText) {
    return ChannelConfigFile::decrypt(bytes, keyText, kLogPrefix);
}

std::optional<std::string> ChannelConfiguration::encryptConfiguration(const oskit::Value& configuration,
                                                                      std::string_view keyText) {
    return ChannelConfigFile::encrypt(configuration, keyText);
}

oskit::Value ChannelConfiguration::readConfigurationFile(const oskit::Bundle& bundle) {
    // Settings are fetched on every call, so a changed name or key applies to the next read.
    const DVSettings settings = DVSettings::current();
    return ChannelConfigFile::read(bundle, settings.channelConfigName, settings.channelConfigKey, kLogPrefix);
}

// Example: a start configuration {"channel_type": "12"} gives "12". An empty one, with a file
// holding "5", gives "5". One with entries but no such key falls through to the file. No file
// gives "977".
oskit::Value ChannelConfiguration::channelCode(const oskit::Value& startConfiguration, const oskit::Bundle& bundle) {
    if (startConfiguration.isDictionary() && startConfiguration.count() > 0 &&
        startConfiguration.dictionary().contains("channel_type")) {
        return startConfiguration["channel_type"];
    }
    const oskit::Value file = readConfigurationFile(bundle);
    if (file.count() > 0) {
        return file["channel_type"];
    }
    return oskit::Value("977");
}
