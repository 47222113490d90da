#include "runtime/core/LogFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tavix {
namespace {

// What a folder writes for `lines`, counted by text.
struct Written {
    std::map<std::string, int> counts;
    std::vector<std::string> texts;
    void take(const std::vector<LogFolder::Line>& lines) {
        for (const auto& [tag, text] : lines) {
            ++counts[tag + ":" + text];
            texts.push_back(text);
        }
    }
};

TEST(LogFolder, AnErrorEveryFrameWritesABurstPerPeriodThenItsCount) {
    LogFolder folder(10, 10);
    Written written;
    // Six lines in turn every frame, 60 frames a second, for 15 seconds.
    for (int frame = 0; frame < 15 * 60; ++frame) {
        for (int line = 0; line < 6; ++line) {
            written.take(folder.add("ERROR", "line " + std::to_string(line), frame / 60.0));
        }
    }
    for (int line = 0; line < 6; ++line) {
        const std::string text = "line " + std::to_string(line);
        // Ten in each period; the second period's first carries the count the first folded.
        EXPECT_EQ(written.counts["ERROR:" + text], 10 + 9);
        EXPECT_EQ(written.counts["ERROR:" + text + " (590 more folded)"], 1);
    }
    EXPECT_EQ(written.texts.size(), 6u * 20) << "of 5400 lines";
}

TEST(LogFolder, OtherTagsAndLinesPassAndEvictedRepeatsLeaveTheirCount) {
    LogFolder folder(10, 2, 3);
    Written written;
    for (int i = 0; i < 5; ++i) {
        written.take(folder.add("ERROR", "same", 0));
    }
    written.take(folder.add("WARNING", "same", 0));
    EXPECT_EQ(written.texts, (std::vector<std::string>{"same", "same", "same"})) << "two errors, the warning";
    // Two more distinct lines push "same" (three folded) out of the recent ones.
    written.take(folder.add("ERROR", "b", 1));
    written.take(folder.add("ERROR", "c", 1));
    EXPECT_EQ(written.texts.back(), "c");
    EXPECT_EQ(written.texts[written.texts.size() - 2], "same (3 more folded)");
}

}  // namespace
}  // namespace tavix
