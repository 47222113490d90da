// Text node layout with a measurer of fixed widths: lines, word wrap, cutting, alignment, sizes,
// text flows and the break positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/render/displaylist/CommandReader.h"
#include "runtime/render/displaylist/GraphicsNode.h"
#include "runtime/render/displaylist/TextMeasure.h"
#include "runtime/render/displaylist/TextNode.h"
#include "tests/runtime/render/displaylist/DisplayListTestSupport.h"

namespace tavix::displaylisttest {
namespace {

// Every character is `unit` pixels wide, whatever its bytes, font or size.
class FixedMeasurer : public TextMeasurer {
public:
    // Width in pixels that each character adds; the placement test lowers it to 3.1 so that a
    // line's width is not a whole number.
    float unit = 10;
    // Font size of each measureTextWidth call, in call order.
    std::vector<float> sizes;

    // Counts UTF-8 characters by counting every byte that is not a continuation byte (10xxxxxx).
    // "é" is two bytes and "中" is three, but each counts as 1.
    static size_t characters(const std::string& text) {
        size_t count = 0;
        for (unsigned char c : text) {
            count += (c & 0xC0) != 0x80;
        }
        return count;
    }
    // Font, bold and italic are ignored. "a long line that goes on" has 24 characters, so at unit
    // 10 it measures 240.
    float measureTextWidth(const std::string& text, const std::string&, bool, bool, float size) override {
        sizes.push_back(size);
        return static_cast<float>(characters(text)) * unit;
    }
    // Returns the byte length of the longest run of whole characters whose widths add up to no
    // more than `width`. It returns -1 for empty text and 0 when not even the first character
    // fits. With unit 10 and width 45, "hello world" gives 4.
    int32_t cutTextWithWidth(const std::string& text, const std::string&, bool, bool, float width,
                             float) override {
        if (text.empty()) {
            return -1;
        }
        size_t fits = 0;
        size_t at = 0;
        float used = 0;
        while (at < text.size()) {
            size_t next = at + 1;
            // Moves past the continuation bytes so that a cut never ends inside a character. For
            // "中文字符测试" at width 30 the result is 9 bytes, which is three characters.
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
                ++next;
            }
            // The test is strictly greater, so a character that ends exactly on the width still
            // fits: width 30 takes three characters of 10.
            if (used + unit > width) {
                break;
            }
            used += unit;
            fits = next;
            at = next;
        }
        return static_cast<int32_t>(fits);
    }
};

// Each test gets its own text node, and its measurements go through a FixedMeasurer.
class TextLayout : public DisplayListTest {
protected:
    void SetUp() override {
        DisplayListTest::SetUp();
        // Routes every text measurement to the fixture's measurer until TearDown. The measurer is
        // a member that dies with the fixture, so TearDown clears this pointer first.
        setTextMeasurer(&measurer);
        node = make<TextNode>(NodeTypeText);
    }
    void TearDown() override {
        setTextMeasurer(nullptr);
        DisplayListTest::TearDown();
    }

    // Command 151 with an int, float or text payload.
    void property(int32_t number, CommandWriter payload) {
        // The payload writer's words from index 2 on are appended after the property number. The
        // first two words are left out, and the count of the words that remain is sent as the
        // length field.
        std::vector<uint32_t> words = payload.words();
        CommandWriter w;
        // Layout of the command: command 151, node id, number of payload words, property number,
        // then the payload words.
        w.command(151).i(node->id()).i(static_cast<int32_t>(words.size() - 2)).i(number);
        for (size_t i = 2; i < words.size(); ++i) {
            w.i(static_cast<int32_t>(words[i]));
        }
        run(w);
    }
    void setText(const std::string& text) { property(TextNode::PropertyText, CommandWriter().text(text)); }
    void setWidth(float width) { property(TextNode::PropertyTextFieldWidth, CommandWriter().f(width)); }
    std::vector<std::string> lineTexts() {
        // Lays out the lines before they are read. Each returned string joins a line's segments,
        // so runs of different formats show as one line.
        node->getLinesArr();
        std::vector<std::string> texts;
        for (const TextLine& line : node->lines()) {
            std::string text;
            for (const TextSegment& segment : line.segments) {
                text += segment.text;
            }
            texts.push_back(text);
        }
        return texts;
    }

    FixedMeasurer measurer;
    TextNode* node = nullptr;
};

// A break pair made of different characters (\r\n or \n\r) ends one line. Two of the same
// character make an empty line between them, and a trailing break leaves an empty last line.
TEST_F(TextLayout, LineBreaksEndLines) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n", {"a", ""}},
        {"abc", {"abc"}},
    };
    for (const Case& c : cases) {
        setText(c.text);
        EXPECT_EQ(lineTexts(), c.lines) << c.text;
        EXPECT_EQ(node->numLines(), static_cast<int32_t>(c.lines.size())) << c.text;
    }
}

TEST_F(TextLayout, AutoWidthNeverWraps) {
    setText("a long line that goes on\nand a second");
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"a long line that goes on", "and a second"}));
    // With no field width nothing wraps: the longest line has 24 characters × 10 = 240. The height
    // of 60 is two lines of 30.
    EXPECT_EQ(node->textWidth(), 240);
    EXPECT_EQ(node->textHeight(), 60);
}

TEST_F(TextLayout, WordWrapBreaksAfterTheBlankThatFits) {
    property(TextNode::PropertyWordWrap, CommandWriter().i(1));
    // "hello " is 6 characters = 60, which fits in 65, and the next "w" would need 70. The line
    // therefore breaks after the blank and keeps it.
    setWidth(65);
    setText("hello world");
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"hello ", "world"}));
}

TEST_F(TextLayout, WithoutWordWrapLinesAreCutWhereTheWidthEnds) {
    // Without word wrap each line holds floor(45 / 10) = 4 characters, whatever the words are.
    setWidth(45);
    setText("hello world");
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"hell", "o wo", "rld"}));
}

TEST_F(TextLayout, CjkWithoutBlanksWrapsCharacterWise) {
    property(TextNode::PropertyWordWrap, CommandWriter().i(1));
    // Width 30 holds three CJK characters, and with no blanks the wrap falls between characters.
    setWidth(30);
    setText("中文字符测试");
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"中文字", "符测试"}));
}

TEST_F(TextLayout, APieceThatCannotHoldOneCharacterIsDroppedWithAWarning) {
    // Width 5 is less than one character of 10, so the measurer's cut returns 0 and the piece
    // cannot be placed.
    setWidth(5);
    setText("wide");
    EXPECT_TRUE(lineTexts().size() <= 1u);
    EXPECT_TRUE(logged("getLinesArr measureText warning"));
    // A field of width 0 lays out nothing.
    setWidth(0);
    EXPECT_TRUE(lineTexts().empty());
}

// Positions are byte offsets. "。" and "中" are three bytes each, so in "ab。cd" the break after the
// stop is at 5 and the end at 7, while "中文" ends at 6.
TEST_F(TextLayout, BreakPositions) {
    struct Case {
        const char* text;
        std::vector<size_t> positions;
    };
    const Case cases[] = {
        {"hello world", {0, 5, 6, 11}},
        {"", {0}},
        {"a.b", {0, 2, 3}},  // no break before the full stop
        {"ab。cd", {0, 5, 7}},  // nor before the ideographic one
        {"ab中", {0, 2, 5}},
        {"中文", {0, 6}},       // none between CJK characters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextNode::breakPositions(c.text), c.positions) << c.text;
    }
}

TEST_F(TextLayout, PlacementAlignsLinesInTheField) {
    // Ten characters at 3.1 give a line of 31. Centring it in 100 leaves (100 − 31) / 2 = 34.5,
    // which the item's x shows as 35.
    measurer.unit = 3.1f;
    setWidth(100);
    property(TextNode::PropertyTextAlign, CommandWriter().i(TextNode::kAlignCenter));
    setText("abcdefghij");
    node->updateLayout();
    ASSERT_EQ(node->drawItems().size(), 1u);
    // The line is 30 high, so its middle is at 15.
    EXPECT_EQ(node->drawItems()[0].x, 35);
    // The item's y is the middle of its line.
    EXPECT_EQ(node->drawItems()[0].y, 15);
    // The rasterised area holds the field and a margin of 2 (no stroke).
    EXPECT_EQ(node->textRect(), (Rect{-2, -2, 104, 34}));
}

TEST_F(TextLayout, VerticalAlignmentAndScrollingInAFixedHeight) {
    setWidth(100);
    property(TextNode::PropertyTextFieldHeight, CommandWriter().f(100));
    property(TextNode::PropertyVerticalAlign, CommandWriter().i(TextNode::kVerticalBottom));
    setText("one\ntwo");
    node->updateLayout();
    ASSERT_EQ(node->drawItems().size(), 2u);
    // Two lines of 30 fill 60 of the 100-high field, so bottom alignment moves them down by 40.
    // Their middles land at 40 + 15 and 40 + 45.
    EXPECT_EQ(node->drawItems()[0].y, 40 + 15);
    EXPECT_EQ(node->drawItems()[1].y, 40 + 45);
    // A multiline field scrolled to line 2 that overflows starts there.
    property(TextNode::PropertyMultiline, CommandWriter().i(1));
    property(TextNode::PropertyTextFieldHeight, CommandWriter().f(40));
    // Only 40 pixels are shown, so once scrolled to the second line, only that line is drawn.
    property(TextNode::PropertyScrollV, CommandWriter().i(2));
    node->updateLayout();
    ASSERT_EQ(node->drawItems().size(), 1u);
    EXPECT_EQ(node->drawItems()[0].text, "two");
}

TEST_F(TextLayout, ASingleLineInputIsAsHighAsItsFont) {
    // A single-line input field's height is its font size of 20, even though the text still splits
    // into three lines.
    property(TextNode::PropertyType, CommandWriter().i(TextNode::kTypeInput));
    property(TextNode::PropertyFontSize, CommandWriter().f(20));
    setText("a\nb\nc");
    node->getLinesArr();
    EXPECT_EQ(node->textHeight(), 20);
    EXPECT_EQ(node->numLines(), 3);
}

TEST_F(TextLayout, AWidthCommandReachesTheFieldButNotTheLines) {
    setText("abcdef");
    EXPECT_EQ(lineTexts().size(), 1u);
    // Command 114 sets the field width directly. The lines keep their old layout until a property
    // change, here bold, lays them out again. Then 25 / 10 allows two characters per line, so
    // "abcdef" becomes three lines.
    run(CommandWriter().command(114).i(node->id()).f(25));
    EXPECT_EQ(node->textFieldWidth(), 25);
    EXPECT_EQ(node->changed(), 1);
    EXPECT_EQ(lineTexts().size(), 1u);
    property(TextNode::PropertyBold, CommandWriter().i(0));
    EXPECT_EQ(lineTexts().size(), 3u);
}

TEST_F(TextLayout, TextFlowRunsShareLinesAndTakeTheNodesDefaults) {
    property(TextNode::PropertyFontSize, CommandWriter().f(24));
    property(TextNode::PropertyStroke, CommandWriter().f(2));
    // The payload is the run count, then each run. A run that starts with 0 holds only its text. A
    // run that starts with 1 holds its format values, then a font family, then its text; -1 values
    // stand for "not set".
    CommandWriter flow;
    flow.i(3);
    flow.i(0).text("plain ");
    flow.i(1).i(0xFF0000).i(-1).f(-1).f(-1).i(1).i(-1).i(1).text("").text("red");
    flow.i(1).i(-1).i(-1).f(40).f(0).i(-1).i(-1).i(0).text("Serif").text("\nbig");
    property(TextNode::PropertyTextFlow, flow);
    ASSERT_EQ(node->elements().size(), 3u);
    // The colour gains an opaque alpha byte (0xFF0000 → 0xFF0000FF). The unset stroke takes the
    // node's stroke of 2 when the flow is read.
    const TextFormat& red = *node->elements()[1].format;
    EXPECT_EQ(red.textColor, static_cast<int32_t>(0xFF0000FF));
    EXPECT_EQ(red.strokeColor, 0);
    EXPECT_EQ(red.size, -1);
    EXPECT_EQ(red.stroke, 2);  // taken from the node when the flow is read
    EXPECT_EQ(red.bold, 1);
    EXPECT_EQ(red.underline, 1);
    EXPECT_EQ(node->elements()[2].format->fontFamily, "Serif");
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"plain red", "big"}));
    // The big run's empty piece before its line break already counts in the first line.
    EXPECT_EQ(node->lines()[0].height, 40);
    EXPECT_EQ(node->lines()[1].height, 40);
    node->updateLayout();
    // The underlined run draws a decoration.
    ASSERT_EQ(node->underlines().size(), 1u);
    // The underline starts after "plain " (6 × 10 = 60) and spans "red" (3 × 10 = 30).
    EXPECT_EQ(node->underlines()[0].x, 60);
    EXPECT_EQ(node->underlines()[0].width, 30);
    ASSERT_NE(node->decorations(), nullptr);
    EXPECT_FALSE(node->decorations()->paths().empty());
}

TEST_F(TextLayout, AFlowThatRunsPastItsPayloadKeepsTheRunsBeforeIt) {
    CommandWriter flow;
    // A count of 1000 with only one run's words runs past the payload, so the node keeps the
    // elements it had.
    flow.i(1000);
    flow.i(0).text("only");
    property(TextNode::PropertyTextFlow, flow);
    EXPECT_EQ(node->elements().size(), 1u);  // the count does not fit: nothing changes
    CommandWriter cut;
    // The second run announces a format (1) but its payload ends after one more word. Only the
    // complete first run is kept.
    cut.i(2).i(0).text("kept").i(1).i(0);
    property(TextNode::PropertyTextFlow, cut);
    ASSERT_EQ(node->elements().size(), 1u);
    EXPECT_EQ(node->elements()[0].text, "kept");
}

TEST_F(TextLayout, MeasuringWithoutARendererGivesFixedAnswers) {
    setTextMeasurer(nullptr);
    // With no measurer set, both calls log an error and return fixed values: 10 for the width and
    // 1 for the cut, whatever the input.
    EXPECT_EQ(sys_measureTextWidth("abc", "Arial", false, false, 12), 10);
    EXPECT_EQ(sys_cutTextWithWidth("abc", "Arial", false, false, 5, 12), 1);
    EXPECT_TRUE(logged("sys_measureTextWidth: renderer is null"));
    EXPECT_TRUE(logged("sys_cutTextWithWidth: renderer is null"));
}

}  // namespace
}  // namespace tavix::displaylisttest
