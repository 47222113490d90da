/*
 * Tests how the channel configuration file is read, enciphered and turned into a channel code. The
 * file lives in a scratch bundle under a name and key text taken from DVSettings. It may be an XML
 * or binary property list or a keyed archive enciphered with an eight-byte key made from the key
 * text. Unreadable files become an empty dictionary with one log line. The channel code comes from
 * the start configuration first, then from the file, and falls back to "977" only when neither
 * gives any entries.
 */
#include "oskit/foundation/KeyedArchive.h"
#include "oskit/foundation/PropertyList.h"
#include "platform_sdk/core/ChannelConfiguration.h"
#include "tests/platform_sdk/core/PlatformTestFixture.h"

namespace {

using oskit::Value;

class ChannelConfig : public PlatformTest {
protected:
    // Matches the default file name in settings; the last test changes the name and writes to a
    // different path.
    std::string configPath() { return scratch / "bundle/VornalConfig.cfg"; }
    void writeConfig(const std::string& bytes) { scratch.write("bundle/VornalConfig.cfg", bytes); }

    // The non-ASCII key checks that keys survive each format unchanged.
    const Value configuration = Value::dictionary({{"channel_type", "1234"}, {"product_key", "87654321"}, {"名", "值"}});
};

TEST_F(ChannelConfig, TheKeyIsTheFirstEightBytesOfANineByteZeroTerminatedBuffer) {
    // "tebqorvil" has nine characters and only the first eight become the key.
    auto key = ChannelConfiguration::desKeyFromText("tebqorvil");
    ASSERT_TRUE(key);
    EXPECT_EQ(std::string(key->begin(), key->end()), "tebqorvi");
    auto shortKey = ChannelConfiguration::desKeyFromText("abc");
    ASSERT_TRUE(shortKey);
    // A short text is padded with zero bytes up to eight: "abc" gives three letters and five
    // zeros.
    EXPECT_EQ(std::string(shortKey->begin(), shortKey->end()), std::string("abc\0\0\0\0\0", 8));
    // Empty text, non-ASCII text and text with a tab give no key.
    EXPECT_FALSE(ChannelConfiguration::desKeyFromText(""));
    EXPECT_FALSE(ChannelConfiguration::desKeyFromText("clé"));
    EXPECT_FALSE(ChannelConfiguration::desKeyFromText("tab\there"));
}

TEST_F(ChannelConfig, PlainAndEncipheredFilesReadKeyForKey) {
    writeConfig(*oskit::propertyListBytes(configuration, oskit::PropertyListFormat::Xml));
    EXPECT_EQ(ChannelConfiguration::readConfigurationFile(), configuration);
    writeConfig(*oskit::propertyListBytes(configuration, oskit::PropertyListFormat::Binary));
    EXPECT_EQ(ChannelConfiguration::readConfigurationFile(), configuration);

    std::optional<std::string> enciphered = ChannelConfiguration::encryptConfiguration(configuration, "tebqorvil");
    ASSERT_TRUE(enciphered);
    // The enciphered output is a multiple of the 8-byte block size.
    EXPECT_EQ(enciphered->size() % 8, 0u);
    writeConfig(*enciphered);
    EXPECT_EQ(ChannelConfiguration::readConfigurationFile(), configuration);
    auto plain = ChannelConfiguration::decryptConfigurationBytes(*enciphered, "tebqorvil");
    ASSERT_TRUE(plain);
    // The deciphered bytes are a keyed archive of the configuration dictionary.
    EXPECT_EQ(oskit::unarchivedValue(*plain), configuration);
    // The ninth character takes no part in the key.
    EXPECT_TRUE(ChannelConfiguration::decryptConfigurationBytes(*enciphered, "tebqorviX"));
    // Every format read here succeeds without writing a log line.
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ChannelConfig, UnreadableFilesGiveAnEmptyConfigurationAndOneLogLine) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"wrong key", *ChannelConfiguration::encryptConfiguration(configuration, "otherkey")},
        {"truncated", ChannelConfiguration::encryptConfiguration(configuration, "tebqorvil")->substr(0, 37)},
        {"empty dictionary", *oskit::propertyListBytes(Value(oskit::ValueDictionary()), oskit::PropertyListFormat::Xml)},
        {"garbage", "not a configuration"},
        {"empty file", ""},
    };
    // Each case must give an empty dictionary and exactly one new log line, and the channel code
    // then falls back to "977".
    for (const auto& row : cases) {
        writeConfig(row.bytes);
        const std::size_t before = logLines().size();
        const Value read = ChannelConfiguration::readConfigurationFile();
        EXPECT_TRUE(read.isDictionary()) << row.name;
        EXPECT_EQ(read.count(), 0u) << row.name;
        ASSERT_EQ(logLines().size(), before + 1) << row.name;
        EXPECT_EQ(logLines().back(), "[Vornal_iOS] 参数配置文件读取失败") << row.name;
        EXPECT_EQ(ChannelConfiguration::channelCode(Value()), Value("977")) << row.name;
    }
}

TEST_F(ChannelConfig, TheChannelCodeRule) {
    // No start configuration and no file.
    EXPECT_EQ(ChannelConfiguration::channelCode(Value()), Value("977"));
    // When there is no file, the fallback writes no log line.
    EXPECT_TRUE(logLines().empty());
    // A start configuration holding the code wins and the file is not read.
    writeConfig("garbage");
    // The start configuration's value is returned as it is, here the integer 1234, and the garbage
    // file is never read, which is why nothing is logged.
    EXPECT_EQ(ChannelConfiguration::channelCode(Value::dictionary({{"channel_type", 1234}})), Value(1234));
    EXPECT_TRUE(logLines().empty());
    // A file with entries but without the code gives none, not "977".
    writeConfig(*oskit::propertyListBytes(Value::dictionary({{"other", "x"}}), oskit::PropertyListFormat::Xml));
    // A start configuration and a file that both have entries but no channel_type give an absent
    // code.
    EXPECT_TRUE(ChannelConfiguration::channelCode(Value::dictionary({{"other", 1}})).isAbsent());
    writeConfig(*ChannelConfiguration::encryptConfiguration(configuration, "tebqorvil"));
    // An empty start dictionary defers to the file, and the file's code comes back as the string
    // "1234".
    EXPECT_EQ(ChannelConfiguration::channelCode(Value(oskit::ValueDictionary())), Value("1234"));

    // The file's name and key text are settings.
    DVSettings settings;
    settings.channelConfigName = "Other";
    settings.channelConfigKey = "k3y";
    DVSettings::setCurrent(settings);
    // With the name set to Other, the default file is ignored, and no Other.cfg exists yet, so the
    // code is "977".
    EXPECT_EQ(ChannelConfiguration::channelCode(Value()), Value("977"));
    scratch.write("bundle/Other.cfg", *ChannelConfiguration::encryptConfiguration(configuration, "k3y"));
    // A three-character key text works too, since it is padded to eight bytes the same way.
    EXPECT_EQ(ChannelConfiguration::channelCode(Value()), Value("1234"));
}

}  // namespace
