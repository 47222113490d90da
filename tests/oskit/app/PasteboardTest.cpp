/*
 * Checks that, with no system clipboard, the shared pasteboard returns the last string set,
 * multibyte text with a newline and an empty string alike.
 */
#include <gtest/gtest.h>

#include "oskit/app/Pasteboard.h"

using namespace oskit;

TEST(Pasteboard, HeadlessKeepsTheLastTextInMemory) {
    ASSERT_FALSE(Pasteboard::usesSystemClipboard());
    Pasteboard& board = Pasteboard::general();
    board.setString("账号：demo01\n主号");
    EXPECT_EQ(board.string(), std::optional<std::string>("账号：demo01\n主号"));
    board.setString("");
    EXPECT_EQ(board.string(), std::optional<std::string>(""));
}
