/*
 * Drives the comment input bar through a simulated window and keyboard. BarHost pins a DVInputView
 * to its page's bottom and records each send, and the InputBarTest fixture shows that page, places
 * the bar and settles the driver. The tests check how the bar grows with wrapped text and rides on
 * the keyboard's top. They check how the emoji toggle swaps the system keyboard for the sticker
 * keyboard, and how sends return the bar to rest. They also check how backward delete removes
 * whole emoji runs at UTF-16 caret positions. A plain test matches the sticker data's stored
 * escapes to their decoded emoji, and a strategy-page test captures the reviews bar with the emoji
 * keyboard open.
 */
#include <gtest/gtest.h>

#include "oskit/text/TextLayout.h"
#include "oskit/ui/SimulatedKeyboard.h"
#include "oskit/ui/TabBarController.h"
#include "platform_sdk/usercenter/DVEmojiDeletion.h"
#include "platform_sdk/usercenter/DVInputView.h"
#include "platform_sdk/usercenter/DVStickerDataManager.h"
#include "tests/platform_sdk/usercenter/StrategyFixture.h"
#include "tests/platform_sdk/usercenter/UserCentrePageFixture.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

// A page with the comment bar at its bottom; a send posts nothing but clears the bar, as the
// comment pages do.
class BarHost : public ViewController, public DVInputViewDelegate {
public:
    // Held by shared pointer so the page's view can take it as a subview while the tests reach it
    // through this member.
    std::shared_ptr<DVInputView> bar = std::make_shared<DVInputView>();
    // Each send's plain text in arrival order; empty strings are kept, since the delegate appends
    // without checking.
    std::vector<std::string> sent;

    // Pins the bar at its resting height of 44 along the bottom of the page's current bounds. It
    // must run after the view has its size, which is why the fixture calls it only after show()
    // and a settle.
    void place() {
        const Size size = view().bounds().size;
        bar->setBarFrame(Rect(0, size.height - 44, size.width, 44));
    }
    // Records the text before clearing it, so the clear never empties what was sent.
    void inputViewDidClickSendButton(DVInputView& input) override {
        sent.push_back(input.plainText());
        input.clearText();
    }

protected:
    // The page becomes the delegate before the bar joins the view, so even the first send reaches
    // inputViewDidClickSendButton.
    void viewDidLoad() override {
        view().setBackgroundColor(Color::white());
        bar->setDelegate(this);
        view().addSubview(bar);
    }
};

// Builds emoji strings for the cases from their code points as UTF-8.
std::string utf8(char32_t cp) {
    return oskit::text::utf8FromCodePoint(cp);
}

class InputBarTest : public UserCentrePageTest {
protected:
    // Shows a fresh BarHost, places its bar and settles, returning the reference that show() hands
    // back.
    BarHost& host() {
        auto page = std::make_shared<BarHost>();
        BarHost& shown = show(page);
        shown.place();
        driver->settle();
        return shown;
    }
};

TEST_F(InputBarTest, TheBarGrowsWithItsTextFromOneToFourLinesOnTopOfTheKeyboard) {
    BarHost& page = host();
    DVInputView& bar = *page.bar;
    EXPECT_EQ(bar.heightThatFits(), 44);
    // Tapping the text view starts editing; a second of simulated time lets the keyboard and the
    // bar's move finish.
    ASSERT_TRUE(driver->tap(bar.textView()));
    driver->advance(1);
    // The keyboard's top in page coordinates: the page's height less the simulated keyboard's
    // height.
    const double keyboardTop = page.view().bounds().size.height - window->keyboard().height();
    EXPECT_EQ(bar.frame().maxY(), keyboardTop);

    // Words until the text wraps to a fifth line: the bar takes one to four lines' height.
    std::vector<double> heights{bar.frame().size.height};
    // Types one word at a time and records each new bar height. The 80-word and six-height limits
    // stop the loop if the text never reaches a fifth line.
    for (int word = 0; word < 80 && heights.size() < 6; ++word) {
        ASSERT_TRUE(driver->keyboard().type(word == 0 ? "words" : " words"));
        driver->advance(0.5);
        if (bar.frame().size.height != heights.back()) {
            heights.push_back(bar.frame().size.height);
        }
        // When the used text height passes the four-line height, the text has wrapped to a fifth
        // line, so typing stops there.
        if (bar.textView().usedTextHeight() > bar.heightWithLine(4) + 1) {
            break;
        }
    }
    // Exactly four heights, one for each line count from one to four; the fifth line adds none.
    ASSERT_EQ(heights.size(), 4u);
    for (int lines = 1; lines <= 4; ++lines) {
        // Each recorded bar height is the text view's height for that many lines plus 25.
        EXPECT_NEAR(heights[static_cast<std::size_t>(lines - 1)], bar.heightWithLine(lines) + 25, 0.01) << lines;
    }
    const double line = oskit::text::lineHeight(Font::system(16));
    // heightWithLine(n) works out to 2 × 5 plus n line heights of the 16-point system font; for
    // example, three lines give 10 + 3 × line.
    EXPECT_DOUBLE_EQ(bar.heightWithLine(3), 2 * 5 + 3 * line);
    // The fifth line scrolls inside the field; the bar stays on the keyboard.
    EXPECT_GT(bar.textView().usedTextHeight(), bar.heightWithLine(4) + 1);
    EXPECT_GT(bar.textView().textOffsetY(), 0);
    EXPECT_EQ(bar.frame().maxY(), keyboardTop);
    // The text view keeps the frame the bar computes for it even while its text is scrolled.
    EXPECT_EQ(bar.textView().frame(), bar.frameTextView());
}

TEST_F(InputBarTest, TheRaisedBarSitsOnTheKeyboardWhateverLiesUnderThePage) {
    const struct {
        const char* what;
        bool tabBar;
        double keyboard;
    } pages[] = {{"full height", false, 216}, {"above a tab bar", true, 216}, {"desktop keyboard", true, 0}};
    for (const auto& c : pages) {
        SCOPED_TRACE(c.what);
        auto page = std::make_shared<BarHost>();
        if (c.tabBar) {
            auto tabs = std::make_shared<TabBarController>();
            tabs->setViewControllers({page});
            // Replaces the fixture's stack with one holding the tab controller, so the dismiss at
            // the end of each case closes it.
            stack = std::make_shared<DVNavigationController>(tabs);
            window->rootViewController()->present(stack, false);
        } else {
            show(page);
        }
        // One settle gives the page its bounds before place(); the second lays out the placed bar.
        driver->settle();
        page->place();
        driver->settle();
        // Set after placing, so the height only affects the raised bar.
        window->keyboard().setHeight(c.keyboard);
        const double pageBottom = page->view().frameInWindow().maxY();
        // With a tab bar, the page ends 49 above the 667 bottom of a full-height page.
        EXPECT_EQ(pageBottom, c.tabBar ? 667 - 49 : 667);
        ASSERT_TRUE(driver->tap(page->bar->textView()));
        driver->advance(1);
        // On the keyboard's top, or at the page's bottom when the keyboard covers nothing of it.
        EXPECT_EQ(driver->frameOf(*page->bar).maxY(), std::min(pageBottom, 667 - c.keyboard));
        // While raised, the bar's background view is inserted into the page's view; it leaves
        // again once editing ends.
        EXPECT_EQ(page->bar->bottomBGView().superview(), &page->view());
        page->bar->resignFirstResponder();
        driver->advance(1);
        // At rest the bar is full width, 44 high, and its bottom lies on the page's bottom.
        EXPECT_EQ(driver->frameOf(*page->bar), Rect(0, pageBottom - 44, 375, 44));
        EXPECT_EQ(page->bar->bottomBGView().superview(), nullptr);
        stack->dismiss(false);
        driver->settle();
        // Restores the default height so the next case starts alike.
        window->keyboard().setHeight(216);
    }
}

TEST_F(InputBarTest, TheToggleSwapsKeyboardsAndSendingLeavesTheBarAtRest) {
    BarHost& page = host();
    DVInputView& bar = *page.bar;
    // The icon name tracks the keyboard: emoji0 when not on the emoji keyboard, emoji1 while on
    // it.
    EXPECT_EQ(bar.emojiIconName(), "dv_tab_emoji0.png");
    // The first tap, while not editing, starts editing on the emoji keyboard.
    ASSERT_TRUE(driver->tap(bar.emojiBtn()));
    driver->advance(1);
    EXPECT_TRUE(bar.isEditing());
    EXPECT_EQ(bar.keyboardType(), DVInputView::Emoji);
    EXPECT_EQ(bar.emojiIconName(), "dv_tab_emoji1.png");
    // The sticker keyboard is installed as the window keyboard's input view; switching back clears
    // that to null.
    EXPECT_EQ(window->keyboard().inputView(), &bar.stickerKeyboard());
    // The bar rests on the emoji keyboard's preferred height, not on the simulated system
    // keyboard's height.
    EXPECT_EQ(bar.frame().maxY(), page.view().bounds().size.height - EmojiKeyboard::preferredHeight());
    ASSERT_TRUE(driver->tap(bar.emojiBtn()));
    driver->advance(1);
    EXPECT_EQ(bar.keyboardType(), DVInputView::System);
    EXPECT_EQ(bar.emojiIconName(), "dv_tab_emoji0.png");
    EXPECT_EQ(window->keyboard().inputView(), nullptr);

    // Return with an empty field does nothing; with text it sends, without a line break.
    ASSERT_TRUE(driver->keyboard().pressReturn());
    // Return on an empty field sends nothing.
    EXPECT_TRUE(page.sent.empty());
    ASSERT_TRUE(driver->keyboard().type("好游戏"));
    ASSERT_TRUE(driver->keyboard().pressReturn());
    driver->advance(1);
    ASSERT_EQ(page.sent, std::vector<std::string>{"好游戏"});
    EXPECT_EQ(bar.plainText(), "");
    // A send also ends editing, so the bar drops back to its resting frame.
    EXPECT_FALSE(bar.isEditing());
    EXPECT_EQ(bar.frame(), Rect(0, page.view().bounds().size.height - 44, 375, 44));

    // The send button sends an empty text too; so does the emoji keyboard's send key.
    ASSERT_TRUE(driver->tap(bar.sendBtn()));
    ASSERT_TRUE(driver->tap(bar.emojiBtn()));
    driver->advance(1);
    // The emoji keyboard's send key goes through the same delegate call, empty text included.
    ASSERT_TRUE(driver->tap(bar.stickerKeyboard().sendButton()));
    driver->advance(1);
    EXPECT_EQ(page.sent, (std::vector<std::string>{"好游戏", "", ""}));
    EXPECT_EQ(bar.frame(), Rect(0, page.view().bounds().size.height - 44, 375, 44));
    // After that send, no keyboard type is active.
    EXPECT_EQ(bar.keyboardType(), DVInputView::None);
}

TEST_F(InputBarTest, TheDeleteKeyRemovesWholeEmojiRunsAndNeverHalfACharacter) {
    BarHost& page = host();
    DVInputView& bar = *page.bar;
    const struct {
        const char* what;
        std::string text;
        std::size_t caret;  // UTF-16 units; npos: the end
        std::string left;
    } cases[] = {
        {"flag pair", "a" + utf8(0x1F1E8) + utf8(0x1F1F3), std::string::npos, "a"},
        {"skin tone", "b" + utf8(0x1F44D) + utf8(0x1F3FD), std::string::npos, "b"},
        {"FE0F", "c" + utf8(0x2764) + utf8(0xFE0F), std::string::npos, "c"},
        {"built-in emoji", "d" + utf8(0x1F620), std::string::npos, "d"},
        {"emoji before the caret only", utf8(0x1F620) + "e", 2, "e"},
        {"letter", "fg", std::string::npos, "f"},
        {"outside the plane, outside the ranges", "h" + utf8(0x20000), std::string::npos, "h"},
        {"new emoji outside the ranges", "i" + utf8(0x1FA70), std::string::npos, "i"},
        {"caret at 0", "jk", 0, "jk"},
    };
    // Each case sets the text and caret, deletes once, and compares what is left. Flag pairs, skin
    // tones and FE0F sequences go as one run, a letter goes alone, and a caret at 0 removes
    // nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bar.textView().setText(c.text);
        // Carets are UTF-16 offsets, so the end is the UTF-16 length, not the byte count.
        const std::size_t end = oskit::text::utf16Length(c.text);
        // For example, in the "emoji before the caret only" case the emoji takes two UTF-16 units,
        // so caret 2 sits just after it; delete removes it and leaves "e".
        bar.textView().setSelectedRange({c.caret == std::string::npos ? end : c.caret, 0});
        bar.deleteBackwardEmojiAware();
        EXPECT_EQ(bar.plainText(), c.left);
    }
    // A selection goes as a whole; the caret stays where it began.
    bar.textView().setText("评论" + utf8(0x1F620) + "好");
    // Range {1, 3} covers 论 and the two-unit emoji after it.
    bar.textView().setSelectedRange({1, 3});
    bar.deleteBackwardEmojiAware();
    EXPECT_EQ(bar.plainText(), "评好");
    EXPECT_EQ(bar.textView().selectedRange(), (TextRange{1, 0}));

    // The emoji keyboard's keys: an emoji goes in at the caret, delete takes it out whole.
    ASSERT_TRUE(driver->tap(bar.emojiBtn()));
    driver->advance(1);
    bar.textView().setSelectedRange({1, 0});
    // Emoji button 1 inserts at caret 1, and the caret moves past the emoji's two UTF-16 units to
    // 3.
    ASSERT_TRUE(driver->tap(*bar.stickerKeyboard().emojiButton(1)));
    EXPECT_EQ(bar.plainText(), "评" + utf8(0x1F629) + "好");
    EXPECT_EQ(bar.textView().selectedRange(), (TextRange{3, 0}));
    // The emoji keyboard's delete takes the emoji before caret 3 whole.
    ASSERT_TRUE(driver->tap(*bar.stickerKeyboard().deleteButton(0)));
    EXPECT_EQ(bar.plainText(), "评好");
}

TEST(StickerDataTest, TheStoredEscapesDecodeToTheKeyboardsEmojiInOrder) {
    // The decoded emoji expected at each keyboard position, in order.
    const char32_t expected[] = {0x1F620, 0x1F629, 0x1F632, 0x1F61E, 0x1F635, 0x1F630, 0x1F60B, 0x1F61D, 0x1F61C, 0x1F624,
                                 0x1F60D, 0x1F612, 0x1F618, 0x1F61A, 0x1F637, 0x1F633, 0x1F603, 0x1F605, 0x1F622, 0x1F604,
                                 0x1F60A, 0x1F601, 0x1F606, 0x1F62D, 0x1F628, 0x1F623, 0x1F621, 0x1F60C, 0x1F616, 0x1F625,
                                 0x1F613, 0x1F60F, 0x1F62A, 0x1F631, 0x1F614, 0x1F62B, 0x1F609};
    DVStickerDataManager& data = DVStickerDataManager::sharedInstance();
    ASSERT_EQ(data.allEmojis().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const std::string& stored = data.allEmojis()[i].text;
        // Every stored entry is twelve characters, two escapes whose first eight characters are
        // the same in every entry.
        EXPECT_EQ(stored.size(), 12u);
        // The stored text matches the data source's string at the same index.
        EXPECT_EQ(stored, data.dataSource()[i]);
        EXPECT_EQ(stored.substr(0, 8), "\\uD83D\\u");
        EXPECT_EQ(data.allEmojis()[i].image, utf8(expected[i]));
    }
    // Escapes decode anywhere in a text; broken ones stay as they are, lone halves become U+FFFD.
    EXPECT_EQ(DVStickerDataManager::emojiImage("a\\u4F60\\uD83D\\uDE00b\\uZZ"), "a你" + utf8(0x1F600) + "b\\uZZ");
    // A high-half escape with no low half becomes U+FFFD, and the text after it is kept.
    EXPECT_EQ(DVStickerDataManager::emojiImage("\\uD83Dx"), utf8(0xFFFD) + "x");
}

using CommentBarScreenTest = StrategyFixture;

TEST_F(CommentBarScreenTest, TheReviewsBarWithTheEmojiKeyboardOpen) {
    // Replies are scripted before the tab opens: one guide page and a reviews page of two reviews.
    server.reply(DVPath::kGuides, guides(1, 1, 1, 1));
    server.reply(DVPath::kComments, reviewPage({{1, "星河旅人", "画面精致，剧情用心。", 128, 1, 2, true, true},
                                                {2, "小狐狸", "组队很有意思。", 56, 0, 1, false, true}}));
    DVSuStrategyVC* tab = openTab();
    ASSERT_NE(tab, nullptr);
    DVPingVC* page = openReviews(*tab);
    ASSERT_NE(page, nullptr);
    DVInputView& bar = page->inputView();
    // Opening the emoji keyboard first, then typing, puts emoji button 10 after the typed text.
    ASSERT_TRUE(driver->tap(bar.emojiBtn()));
    driver->advance(1);
    ASSERT_TRUE(driver->keyboard().type("剧情很棒"));
    ASSERT_TRUE(driver->tap(*bar.stickerKeyboard().emojiButton(10)));
    driver->advance(1);
    // The tab bar lies under the page: the bar sits right on the emoji keyboard all the same.
    EXPECT_EQ(driver->frameOf(bar).maxY(), 667 - EmojiKeyboard::preferredHeight());
    EXPECT_EQ(bar.plainText(), "剧情很棒" + utf8(0x1F60D));
    // Saves the screen as a PNG artifact.
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-comment-emoji-keyboard.png")));
}

}  // namespace
