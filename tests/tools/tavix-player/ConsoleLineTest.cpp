#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// With the runtime option logToFile exactly "true" the console lines go to log/log.txt under the
// game's root as well, its folder made on the way; any other value writes no file.
TEST(TavixPlayer, LogToFileWritesTheLinesUnderTheGameRoot) {
    const struct {
        const char* option;
        bool written;
    } cases[] = {{"logToFile=true", true}, {"logToFile=1", false}, {nullptr, false}};
    for (const auto& c : cases) {
        const std::string name = c.option ? c.option : "no option";
        oskit::apptest::TemporaryDirectory directory;
        const std::string game = playertest::writeGame(directory.path(), "console.log('lines: to the file');");
        const std::string root = directory.path() + "/root";
        std::vector<std::string> arguments = {"--headless", "--frames", "3", "--option", "cachePath=" + root};
        if (c.option) {
            arguments.insert(arguments.end(), {"--option", c.option});
        }
        arguments.push_back(game);
        const playertest::ProcessResult result = playertest::runPlayer(arguments, directory.path(), playertest::kSoftware);
        ASSERT_EQ(result.exitCode, 0) << name << "\n" << result.err;
        ASSERT_NE(result.err.find("lines: to the file"), std::string::npos) << name << "\n" << result.err;

        const std::string folder = root + "/games/log";
        EXPECT_EQ(std::filesystem::is_directory(folder), c.written) << name;
        if (c.written) {
            const std::string text = playertest::readAll(folder + "/log.txt");
            EXPECT_NE(text.find("]ALWAYS:TavixRuntimeVersion:"), std::string::npos) << text;
            EXPECT_NE(text.find("]JS:INFO:lines: to the file\n"), std::string::npos) << text;
        }
    }
}

}  // namespace
