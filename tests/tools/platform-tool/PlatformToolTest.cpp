/*
 * Runs the platform tool in-process: each call passes arguments and a standard-input string to
 * runPlatformTool and keeps its status, standard output and standard error. One test round-trips a
 * body through encode-body and decode-body, expecting status 1 for bad input or a missing file and
 * 2 for an unknown or absent command. The other enciphers a property list into a configuration the
 * channel code reads back, and checks how --key decides which key deciphers it.
 */
#include "tools/platform-tool/PlatformTool.h"

#include "oskit/foundation/PropertyList.h"
#include "platform_sdk/core/ChannelConfiguration.h"
#include "platform_sdk/core/DecodeGzipBase64.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// The tests pass "-" as the file so the tool reads `input` as its standard input.
ToolRun run(std::vector<std::string> arguments, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = runPlatformTool(arguments, in, out, err);
    return {status, out.str(), err.str()};
}

TEST(PlatformTool, EncodesAndDecodesBodies) {
    ToolRun encoded = run({"encode-body", "-"}, R"({"z":"player","b":"中"})");
    ASSERT_EQ(encoded.status, 0);
    EXPECT_EQ(DecodeGzipBase64::decodingJSON(encoded.out)["b"].string(), "中");
    ToolRun decoded = run({"decode-body", "-"}, encoded.out);
    ASSERT_EQ(decoded.status, 0);
    EXPECT_EQ(decoded.out, "{\"z\":\"player\",\"b\":\"中\"}\n");

    EXPECT_EQ(run({"encode-body", "-"}, "not json").status, 1);
    EXPECT_EQ(run({"decode-body", "-"}, "not a body").status, 1);
    EXPECT_EQ(run({"decode-body", "/no/such/file"}).status, 1);
    EXPECT_EQ(run({"frobnicate", "-"}).status, 2);
    EXPECT_EQ(run({}).status, 2);
}

TEST(PlatformTool, EnciphersConfigurationsTheAppReads) {
    testsupport::ScratchDirectory scratch("tavix-platform-tool");
    const std::string plist = scratch.write(
        "config.plist",
        *oskit::propertyListBytes(oskit::Value::dictionary({{"channel_type", "1234"}}), oskit::PropertyListFormat::Xml));
    const std::string cfg = scratch / "VornalConfig.cfg";
    ASSERT_EQ(run({"encrypt-config", plist, cfg}).status, 0);
    EXPECT_EQ(ChannelConfiguration::channelCode(oskit::Value(), oskit::Bundle(scratch.path())), oskit::Value("1234"));
    EXPECT_EQ(run({"decrypt-config", cfg}).out, "{\"channel_type\":\"1234\"}\n");
    // A config enciphered with the default key fails to decipher under another key (status 1),
    // while one enciphered and deciphered with the same --key succeeds.
    EXPECT_EQ(run({"--key", "other", "decrypt-config", cfg}).status, 1);
    EXPECT_EQ(run({"--key", "other", "encrypt-config", plist, scratch / "b.cfg"}).status, 0);
    EXPECT_EQ(run({"--key", "other", "decrypt-config", scratch / "b.cfg"}).status, 0);
}

}  // namespace
