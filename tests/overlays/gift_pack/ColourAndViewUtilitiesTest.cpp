/*
 * Checks small gift-pack helpers against fixed tables of expected results. The helpers are colours
 * built from byte components or from hex text, a label's vertical text placement, a progress bar's
 * inset fill and snapshot, URL percent escaping and decoding, and a tick-driven task manager. Each
 * test builds its own objects and loops over a table of cases. The label test also renders the
 * view and checks which pixel rows hold ink. The timer test moves a virtual clock forward by
 * ticks, so calls can be counted without real time passing.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/ViewRenderer.h"
#include "overlays/gift_pack/HWProgressView.h"
#include "overlays/gift_pack/JFLabel.h"
#include "overlays/gift_pack/TimerManager.h"
#include "overlays/gift_pack/UIColorAddition.h"
#include "overlays/gift_pack/UIImageExtension.h"
#include "overlays/gift_pack/URLEncoding.h"

namespace {

using oskit::ui::Color;
using oskit::ui::Rect;

// A colour as bytes (the platform SDK's hexadecimal rule works in single precision).
std::array<long, 4> bytes(const Color& colour) {
    // Scaling by 255 and rounding lets single- and double-precision components agree. For example,
    // 136/255 ≈ 0.5333 gives 136 either way.
    return {std::lround(colour.r * 255), std::lround(colour.g * 255), std::lround(colour.b * 255),
            std::lround(colour.a * 255)};
}

TEST(GiftColours, BytesAndHexTextGiveTheSameColours) {
    // Byte components are divided by 255 and alpha is fixed at 1, as the third case spells out for
    // 132, 53 and 21.
    EXPECT_EQ(UIColorAddition::colorWithRed(255, 255, 255), Color::white());
    EXPECT_EQ(UIColorAddition::colorWithRed(0, 0, 0), Color::black());
    EXPECT_EQ(UIColorAddition::colorWithRed(132, 53, 21), (Color{132 / 255.0, 53 / 255.0, 21 / 255.0, 1}));
    const Color orange = UIColorAddition::colorWithRed(255, 136, 0);
    // The accepted forms are a leading "#", "0x" or "0X", surrounding whitespace and either letter
    // case. "0X#FF8800" is accepted but "#0XFF8800" is not, so "0X" is stripped before "#". Fewer
    // or more than six digits give clear. In "1G0000" the first pair keeps only its leading hex
    // digit, giving red byte 1.
    const struct {
        const char* text;
        Color colour;
    } cases[] = {{"#FF8800", orange},          {"ff8800", orange},
                 {"0xff8800", orange},         {" #ff8800\n", orange},
                 {"0X#FF8800", orange},        {"#0XFF8800", Color::clear()},
                 {"#FFF", Color::clear()},     {"FF88", Color::clear()},
                 {"", Color::clear()},         {"#FF880", Color::clear()},
                 {"FF880011", Color::clear()}, {"1G0000", UIColorAddition::colorWithRed(1, 0, 0)}};
    // Comparing bytes rather than colours keeps precision noise out. The streamed text names the
    // failing input.
    for (const auto& c : cases) {
        EXPECT_EQ(bytes(UIColorAddition::colorWithHexString(c.text)), bytes(c.colour))
            << '"' << c.text << '"';
    }
}

// The first and last rows of the picture with any ink.
std::pair<int, int> inkRows(const oskit::gl::Image& image) {
    // -1 means no ink was found. The first row is set once, and the last row moves down with every
    // inked row.
    int first = -1, last = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Any alpha above zero counts as ink. One inked pixel settles the row, so the inner
            // loop stops there.
            if (image.pixel(x, y)[3] > 0) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    // A blank or empty image gives {-1, -1}.
    return {first, last};
}

TEST(GiftViewUtilities, JFLabelPutsItsTextAtTopMiddleOrBottom) {
    JFLabel label(Rect(0, 0, 120, 90));
    label.setText("Gift");
    EXPECT_EQ(label.verticalAlignment(), JFLabel::kMiddle);
    // The text height is measured once from the label's own bounds. The assert guards against an
    // unmeasured height, which would make all three placements coincide.
    const double height = label.textRectForBounds(label.bounds(), 1).size.height;
    ASSERT_GT(height, 5);
    // 0 means top, 1 middle and 2 bottom, while 5 and -1 fall back to middle. For a text height of
    // 20 in the 90-high rect, middle is y 35 and bottom is y 70.
    const struct {
        std::int32_t alignment;
        double y;
    } cases[] = {
        {0, 0}, {1, (90 - height) / 2}, {2, 90 - height}, {5, (90 - height) / 2}, {-1, (90 - height) / 2}};
    for (const auto& c : cases) {
        label.setVerticalAlignment(c.alignment);
        // The rect handed in starts at y 10, so every expected origin is shifted by 10. This shows
        // the placement is measured from the given bounds' origin.
        EXPECT_DOUBLE_EQ(label.textRectForBounds(Rect(0, 10, 120, 90), 1).origin.y, 10 + c.y) << c.alignment;
        // What is drawn follows: the ink lies inside the text rectangle.
        const auto [first, last] = inkRows(oskit::ui::ViewRenderer::renderToImage(label));
        // The rendered picture uses the label's own bounds starting at 0, so the ink is compared
        // with c.y without the 10. The +1 allows for the partly inked bottom row.
        EXPECT_GE(first, static_cast<int>(c.y)) << c.alignment;
        EXPECT_LE(last, static_cast<int>(c.y + height) + 1) << c.alignment;
    }
}

TEST(GiftViewUtilities, ProgressFillIsInsetByTheStrokeAndNotCapped) {
    HWProgressView bar(Rect(10, 10, 200, 20));
    // The border view fills the bar's bounds at origin 0, whatever the bar's own frame is.
    EXPECT_EQ(bar.borderView().frame(), Rect(0, 0, 200, 20));
    // A radius of 10 is half the bar's height of 20, which rounds the ends fully.
    EXPECT_DOUBLE_EQ(bar.borderView().cornerRadius(), 10);
    EXPECT_DOUBLE_EQ(bar.borderView().borderWidth(), 2);
    EXPECT_DOUBLE_EQ(bar.tView().cornerRadius(), 7);
    EXPECT_EQ(bar.tView().backgroundColor(), UIColorAddition::colorWithRed(248, 213, 96));
    // The fill has zero size until a progress is set.
    EXPECT_EQ(bar.tView().frame(), Rect(0, 0, 0, 0));
    // The fill is inset by stroke + 1 on every side, with width (200 - 2 × inset) × progress. For
    // stroke 2 the inset is 3, so progress 0.5 gives 194 × 0.5 = 97 wide and 14 high. Progress 1.5
    // gives 291, wider than the bar itself.
    const struct {
        double stroke, progress;
        Rect fill;
    } cases[] = {{0, 0, Rect(1, 1, 0, 18)},
                 {0, 1, Rect(1, 1, 198, 18)},
                 {2, 0.5, Rect(3, 3, 97, 14)},
                 {2, 1.5, Rect(3, 3, 291, 14)}};
    for (const auto& c : cases) {
        bar.setProgerStokeWidth(c.stroke);
        bar.setProgress(c.progress);
        EXPECT_EQ(bar.tView().frame(), c.fill) << c.stroke << " " << c.progress;
        // Setting the fill's stroke width also sets the border view's border width.
        EXPECT_DOUBLE_EQ(bar.borderView().borderWidth(), c.stroke);
    }
    // These setters colour the fill, the track's background and the track's border, in that order.
    bar.setProgerssColor(Color::white());
    bar.setProgerssBackgroundColor(Color::black());
    bar.setProgerssStokeBackgroundColor(Color::systemBlue());
    EXPECT_EQ(bar.tView().backgroundColor(), Color::white());
    EXPECT_EQ(bar.borderView().backgroundColor(), Color::black());
    EXPECT_EQ(bar.borderView().borderColor(), Color::systemBlue());
    // The snapshot is the bar's size at one pixel per point.
    const auto picture = UIImageExtension::rendImageWithView(bar);
    ASSERT_TRUE(picture);
    // The snapshot is 200 by 20 pixels, the bar's frame size.
    EXPECT_EQ(picture->pixelWidth(), 200);
    EXPECT_EQ(picture->pixelHeight(), 20);
}

TEST(GiftViewUtilities, UrlTextIsEscapedAndDecoded) {
    // A space becomes %20, not +. Reserved characters are escaped with uppercase hex.
    EXPECT_EQ(URLEncoding::urlEncodeString("a b/c?d&e'f"), "a%20b%2Fc%3Fd%26e%27f");
    EXPECT_EQ(URLEncoding::urlEncodeString(":/?#[]@!$&'()*+,;={}<>%"),
              "%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%7B%7D%3C%3E%25");
    // Letters, digits and "-._~" pass through unchanged. The non-ASCII character is escaped as its
    // three UTF-8 bytes.
    EXPECT_EQ(URLEncoding::urlEncodeString("Az09-._~礼"), "Az09-._~%E7%A4%BC");
    // A bare + decodes to a space, but %2B stays a plus. A cut-short UTF-8 sequence, a non-hex
    // escape and the overlong %C0%AF all give nullopt.
    const struct {
        const char* text;
        std::optional<std::string> decoded;
    } cases[] = {{"a+b%20c", "a b c"},     {"%E7%A4%BC", "礼"},   {"%2B", "+"},
                 {"%E7%A4", std::nullopt}, {"%ZZ", std::nullopt}, {"%C0%AF", std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(URLEncoding::decodeFromPercentEscapeString(c.text), c.decoded) << c.text;
    }
}

TEST(GiftViewUtilities, TasksRunOnACycleOfSixtyTicks) {
    oskit::VirtualClock clock;
    oskit::RunLoop loop(clock);
    TimerManager manager(loop);
    std::vector<int> everyTick, halfMinute, minute, never;
    int ticks = 0;
    // The counter is added first and so runs first on each tick. The other callbacks therefore
    // read ticks - 1 as the index of the tick they fire on.
    auto counter = std::make_shared<Task>(1, [&] { everyTick.push_back(ticks++); });
    auto half = std::make_shared<Task>(30, [&] { halfMinute.push_back(ticks - 1); });
    auto whole = std::make_shared<Task>(60, [&] { minute.push_back(ticks - 1); });
    // A period of 0 is expected to fire on the same ticks as 60, that is 0, 60 and 120.
    auto zero = std::make_shared<Task>(0, [&] { never.push_back(ticks - 1); });
    manager.runTask(counter);
    // Adding a task that is already listed is ignored, which leaves four tasks.
    manager.runTask(counter);
    manager.runTask(half);
    manager.runTask(whole);
    manager.runTask(zero);
    EXPECT_EQ(manager.taskArray().size(), 4u) << "a listed task is not added twice";

    // 121 ticks are numbered 0 to 120. A period-p task fires where the index is a multiple of p,
    // giving five calls for 30 and three for 60.
    loop.advance(121);
    EXPECT_EQ(everyTick.size(), 121u);
    EXPECT_EQ(halfMinute, (std::vector<int>{0, 30, 60, 90, 120}));
    EXPECT_EQ(minute, (std::vector<int>{0, 60, 120}));
    EXPECT_EQ(never, (std::vector<int>{0, 60, 120}));

    // Tasks can be cancelled by id text or by the task pointer. An unknown id changes nothing, so
    // four minus two leaves two.
    manager.cancelTaskWithtaskid(half->taskID());
    manager.cancelTaskWithID(whole);
    manager.cancelTaskWithtaskid("no such task");
    EXPECT_EQ(manager.taskArray().size(), 2u);
}

}  // namespace
