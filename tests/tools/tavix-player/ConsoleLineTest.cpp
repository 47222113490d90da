#include <gtest/gtest.h>

#include <string>

#include "tests/oskit/app/TestSupport.h"
#include "tests/tools/tavix-player/PlayerProcess.h"

namespace {

// A console line is the script's whole string, as a browser's console shows it: a NUL inside
// neither ends the line nor drops what follows, from console.log with one argument or several and
// from the runtime's own log call.
TEST(TavixPlayer, ConsoleLinesKeepTheWholeStringPastANul) {
    oskit::apptest::TemporaryDirectory directory;
    const std::string game = playertest::writeGame(directory.path(), "console.log('one\\u0000two');"
                                                                     "console.warn('a', 'b\\u0000c\\u0000', 'd');"
                                                                     "tavix_native.log(1, 'native\\u0000log');"
                                                                     "console.log('\\u0000');"
                                                                     "console.log('lines: done');");
    const playertest::ProcessResult result =
        playertest::runPlayer({"--headless", "--frames", "3", game}, directory.path(), playertest::kSoftware);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_NE(result.err.find("lines: done"), std::string::npos) << result.err;

    using namespace std::string_literals;
    for (const std::string& line : {":JS:INFO:one\0two\n"s, ":JS:WARNING:a b\0c\0 d\n"s, ":JS:INFO:native\0log\n"s,
                                    ":JS:INFO:\0\n"s}) {
        EXPECT_NE(result.err.find(line), std::string::npos) << line;
    }
}

}  // namespace
