// The browser's DevTools messages through a real pipe, as the page runner reads them.
#include "tools/page-runner/DevToolsPipe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace tavix::pagerun {
namespace {

// A console line holding lone surrogates, which the browser writes as escapes the JSON parser
// refuses, still arrives: each lone half as U+FFFD, a whole pair as its character, and an escaped
// backslash followed by "ud800" as that text.
TEST(DevToolsPipe, MessagesWithLoneSurrogateEscapesArriveWithReplacementCharacters) {
    int toBrowser[2];
    int fromBrowser[2];
    ASSERT_EQ(::pipe(toBrowser), 0);
    ASSERT_EQ(::pipe(fromBrowser), 0);
    const struct {
        const char* escaped;
        const char* text;
    } cases[] = {
        {R"(a\ud800b)", "a\xEF\xBF\xBD" "b"},
        {R"(\uDC00\uDBFF)", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
        {R"(\\ud800\udfff)", "\\ud800\xEF\xBF\xBD"},
        {R"(\ud83d\\ude00)", "\xEF\xBF\xBD\\ude00"},
        {R"(end\udbff)", "end\xEF\xBF\xBD"},
        {R"(\u00e9\\)", "\xC3\xA9\\"},
    };
    std::string written;
    for (const auto& c : cases) {
        written += std::string(R"({"method":"Runtime.consoleAPICalled","params":{"value":")") + c.escaped + "\"}}";
        written.push_back('\0');
    }
    written += R"({"id":1,"result":{"done":true}})";
    written.push_back('\0');
    ASSERT_EQ(::write(fromBrowser[1], written.data(), written.size()), static_cast<ssize_t>(written.size()));

    std::vector<std::string> values;
    DevToolsPipe pipe(toBrowser[1], fromBrowser[0], [&](const DevToolsPipe::Json& event) {
        values.push_back(event["params"].value("value", std::string("(none)")));
    });
    const auto reply = pipe.call("Browser.getVersion", DevToolsPipe::Json::object(), "",
                                 std::chrono::steady_clock::now() + std::chrono::seconds(30));
    ASSERT_TRUE(reply) << pipe.error();
    EXPECT_EQ(reply->value("done", false), true);
    ASSERT_EQ(values.size(), std::size(cases));
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i], std::string(cases[i].text)) << cases[i].escaped;
    }
    for (int fd : {toBrowser[0], toBrowser[1], fromBrowser[0], fromBrowser[1]}) {
        ::close(fd);
    }
}

}  // namespace
}  // namespace tavix::pagerun
