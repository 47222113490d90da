/*
 * Tests the log functions through a sink that captures each emitted line, covering the verbose
 * switch and how line breaks in event text are flattened.
 */
#include "oskit/foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Installs a capturing sink; the destructor removes it and turns verbose off, so no test leaks
// either setting into the next.
struct SinkCapture {
    std::vector<std::string> lines;
    SinkCapture() {
        oskit::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~SinkCapture() {
        oskit::setLogSink(nullptr);
        oskit::setVerboseLog(false);
    }
};

TEST(NsLog, DebugLinesAppearOnlyAtTheDebugLevel) {
    SinkCapture capture;
    oskit::setVerboseLog(false);
    oskit::nsLog("event %d", 1);
    oskit::nsLogDebug("detail %s", "hidden");
    oskit::setVerboseLog(true);
    oskit::nsLogDebug("detail %s", "shown");
    EXPECT_EQ(capture.lines, (std::vector<std::string>{"event 1", "detail shown"}));
}

TEST(NsLog, AnEventIsOneLineWhateverItsTextHolds) {
    SinkCapture capture;
    oskit::setVerboseLog(true);
    // Each \n becomes a space and \r\n becomes two spaces, trailing breaks are dropped and tabs
    // are kept; debug text is left untouched.
    oskit::nsLog("reply %s", "{\n\tcode : 1,\r\n\tmsg : forged\n}\n");
    oskit::nsLogText("two\nlines\n\n");
    oskit::nsLogDebug("a dump\n\tkept as it is");
    EXPECT_EQ(capture.lines, (std::vector<std::string>{"reply { \tcode : 1,  \tmsg : forged }", "two lines",
                                                       "a dump\n\tkept as it is"}));
}

}  // namespace
