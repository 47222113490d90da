/*
 * Renders view trees to RGBA images with ViewRenderer and checks chosen pixels for corner radius,
 * clipping, group alpha, transforms, borders, text in Latin and Chinese scripts, text plates, line
 * limits, template tint, first-character fonts and disabled-button dimming. Helpers build coloured
 * views and a half-opaque test picture, and count dark opaque pixels as ink so text can be found
 * without knowing glyph shapes. One test lays out a whole screen in a window, types and shows a
 * toast through TestDriver, writes it as a PNG artifact and reads it back to check its size and
 * pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "oskit/app/Png.h"
#include "oskit/text/TextLayout.h"
#include "oskit/ui/ActivityIndicatorView.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/TextField.h"
#include "oskit/ui/Toast.h"
#include "oskit/ui/ViewRenderer.h"
#include "tests/support/ColorNear.h"
#include "tests/support/TestArtifacts.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

::testing::AssertionResult near(const auto& actual, const std::array<int, 4>& expected, int tolerance = 3) {
    return tavix::test::colorNear(actual, expected, tolerance);
}

// Pixels of `rect` darker than mid-grey and opaque enough: where text was drawn.
int inkIn(const gl::Image& image, int x0, int y0, int x1, int y1) {
    // Bounds are half-open, x1 and y1 excluded; white text on a white ground counts nothing, while
    // a black plate under white text does.
    int ink = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const auto p = image.pixel(x, y);
            if (p[3] > 128 && p[0] < 128 && p[1] < 128 && p[2] < 128) {
                ++ink;
            }
        }
    }
    return ink;
}

// A 20 x 10 picture: opaque (r, g, b) on its left half, nothing on its right.
gl::Image leftHalf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    gl::Image pixels;
    pixels.width = 20;
    pixels.height = 10;
    // Zeroed bytes make every pixel start fully transparent; only columns 0-9 are then filled.
    pixels.rgba.assign(20 * 10 * 4, 0);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // Row-major, four bytes per pixel: pixel (x, y) starts at (y * 20 + x) * 4, e.g. (3,
            // 2) starts at byte 172.
            const std::size_t at = (static_cast<std::size_t>(y) * 20 + static_cast<std::size_t>(x)) * 4;
            pixels.rgba[at] = r;
            pixels.rgba[at + 1] = g;
            pixels.rgba[at + 2] = b;
            pixels.rgba[at + 3] = 255;
        }
    }
    return pixels;
}

std::shared_ptr<View> colored(Rect frame, Color color) {
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(color);
    return v;
}

}  // namespace

TEST(Rendering, LayersComposeWithRadiusClipAlphaAndTransform) {
    auto root = std::make_shared<View>(Rect(0, 0, 200, 100));
    auto rounded = colored(Rect(0, 0, 50, 50), {1, 0, 0, 1});
    // Radius 20 on a 50-point square leaves corner pixel (1, 1) empty while the centre stays red.
    rounded->setCornerRadius(20);
    auto clipper = colored(Rect(60, 0, 40, 40), {0, 0, 1, 1});
    clipper->setClipsToBounds(true);
    // The green child spans x 80-140, y 20-80 in root terms, clipped to clipper's 60-100 by 0-40:
    // (90, 30) is green, (90, 45) empty.
    clipper->addSubview(colored(Rect(20, 20, 60, 60), {0, 1, 0, 1}));
    auto group = std::make_shared<View>(Rect(110, 0, 60, 40));
    // Alpha applies to the group as a whole: the children overlap over x 130-150, yet (140, 20)
    // has the same alpha 128 (0.5 × 255) as (115, 20), covered by the first child only.
    group->setAlpha(0.5);
    group->addSubview(colored(Rect(0, 0, 40, 40), {0, 0, 0, 1}));
    group->addSubview(colored(Rect(20, 0, 40, 40), {0, 0, 0, 1}));
    auto turned = colored(Rect(0, 60, 40, 10), {1, 0, 1, 1});
    // The test expects a quarter turn about the view's centre (20, 65): the 40 x 10 bar becomes 10
    // x 40 over x 15-25, y 45-85, so (20, 48) is magenta and (5, 65), inside the unturned bar, is
    // empty.
    turned->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    auto bordered = colored(Rect(150, 60, 40, 40), {1, 1, 1, 1});
    // (151, 80) is one point inside the 4-point border and black; (170, 80) is the white fill.
    bordered->setBorder(4, {0, 0, 0, 1});
    for (auto& v : {rounded, clipper, group, turned, bordered}) {
        root->addSubview(v);
    }
    const gl::Image image = ViewRenderer::renderToImage(*root, 1.0);
    EXPECT_TRUE(near(image.pixel(1, 1), {0, 0, 0, 0})) << "rounded corner left empty";
    EXPECT_TRUE(near(image.pixel(25, 25), {255, 0, 0, 255}));
    EXPECT_TRUE(near(image.pixel(90, 30), {0, 255, 0, 255})) << "child inside the clip";
    EXPECT_TRUE(near(image.pixel(90, 45), {0, 0, 0, 0})) << "child outside the clip";
    // Group opacity: where the two children overlap it is no darker than where one is.
    EXPECT_TRUE(near(image.pixel(115, 20), {0, 0, 0, 128}));
    EXPECT_TRUE(near(image.pixel(140, 20), {0, 0, 0, 128}));
    EXPECT_TRUE(near(image.pixel(20, 48), {255, 0, 255, 255})) << "turned view stands upright";
    EXPECT_TRUE(near(image.pixel(5, 65), {0, 0, 0, 0}));
    EXPECT_TRUE(near(image.pixel(151, 80), {0, 0, 0, 255})) << "border";
    EXPECT_TRUE(near(image.pixel(170, 80), {255, 255, 255, 255}));
}

TEST(Rendering, ScaleMultipliesPixelsAndLabelsDrawBothScripts) {
    auto root = colored(Rect(0, 0, 200, 60), Color::white());
    auto latin = std::make_shared<Label>(Rect(0, 0, 200, 30));
    latin->setText("Login");
    latin->setFont(Font::named("Helvetica-Bold", 20));
    auto chinese = std::make_shared<Label>(Rect(0, 30, 200, 30));
    chinese->setText("登录游戏");
    chinese->setFont(Font::named("PingFang SC", 20));
    root->addSubview(latin);
    root->addSubview(chinese);
    // At scale 2 each point is two pixels: the 200 x 60 root becomes 400 x 120, and the Chinese
    // label's band is rows 60-119.
    const gl::Image image = ViewRenderer::renderToImage(*root, 2.0);
    ASSERT_EQ(image.width, 400);
    ASSERT_EQ(image.height, 120);
    EXPECT_GT(inkIn(image, 0, 0, 400, 60), 300);
    EXPECT_GT(inkIn(image, 0, 60, 400, 120), 300);
    // Pixels 200-399 are points 100-200, the right half, where left-aligned text of this size
    // draws nothing.
    EXPECT_EQ(inkIn(image, 200, 0, 400, 120), 0) << "left-aligned text stays left";
}

// A text plate lies under the text only, wherever the alignment puts it, not under the whole label.
TEST(Rendering, ATextPlateHugsTheTextAtEachAlignment) {
    const struct {
        TextAlignment alignment;
        bool left, middle, right;  // whether the plate reaches into each third
    } cases[] = {{TextAlignment::Left, true, false, false},
                 {TextAlignment::Center, false, true, false},
                 {TextAlignment::Right, false, false, true}};
    // White text on a black plate: only the plate counts as ink, so ink in a 100-point third shows
    // where the plate reached.
    for (const auto& c : cases) {
        auto root = colored(Rect(0, 0, 300, 30), Color::white());
        auto label = std::make_shared<Label>(Rect(0, 0, 300, 30));
        // Two digits keep the plate well inside one third at each alignment.
        label->setText("12");
        label->setFont(Font::named("Helvetica-Bold", 14));
        label->setTextColor(Color::white());
        label->setTextAlignment(c.alignment);
        label->setTextPlateColor(Color::black());
        root->addSubview(label);
        const gl::Image image = ViewRenderer::renderToImage(*root, 1.0);
        EXPECT_EQ(inkIn(image, 0, 0, 100, 30) > 0, c.left) << static_cast<int>(c.alignment);
        EXPECT_EQ(inkIn(image, 100, 0, 200, 30) > 0, c.middle) << static_cast<int>(c.alignment);
        EXPECT_EQ(inkIn(image, 200, 0, 300, 30) > 0, c.right) << static_cast<int>(c.alignment);
        // Rows 0-4 stay clean: the plate does not fill the label's full height.
        EXPECT_EQ(inkIn(image, 0, 0, 300, 5), 0) << "no higher than the text";
    }
}

// A line limit counts lines over the whole text, paragraphs included: a label three lines high
// shows the first three of four paragraphs from its top, not the middle of all four cut at both ends.
TEST(Rendering, ALineLimitShowsTheFirstLinesOfSeveralParagraphs) {
    auto root = colored(Rect(0, 0, 200, 100), Color::white());
    auto label = std::make_shared<Label>(Rect(0, 0, 200, 100));
    label->setText("Line one\nLine two\nLine three\nLine four");
    label->setFont(Font::named("Helvetica", 16));
    label->setNumberOfLines(3);
    // The expected fit is three lines of this font, rounded up.
    const double line = text::lineHeight(label->font());
    EXPECT_NEAR(label->sizeThatFits({200, 0}).height, std::ceil(3 * line), 2);
    label->setFrame(Rect(0, 0, 200, std::ceil(3 * line)));
    root->addSubview(label);
    const gl::Image image = ViewRenderer::renderToImage(*root, 1.0);
    // Truncated, so e.g. a 19.2-point line gives bands of 19 rows for the first and third lines.
    const int third = static_cast<int>(line);
    EXPECT_GT(inkIn(image, 0, 0, 200, third), 20) << "the first line shows whole at the top";
    EXPECT_GT(inkIn(image, 0, 2 * third, 200, 3 * third), 20) << "so does the third";
    // Below the three-line frame the white root shows, so the fourth paragraph leaves no ink.
    EXPECT_EQ(inkIn(image, 0, static_cast<int>(std::ceil(3 * line)), 200, 100), 0)
        << "the fourth is not drawn";
}

// A screen a person can look at: build/test-artifacts/ui-sample-screen.png.
TEST(Rendering, SampleScreenWithChineseAndLatinTextIsWrittenAsAnArtifact) {
    VirtualClock clock;
    RunLoop loop(clock);
    auto window = std::make_shared<Window>(Size{360, 480}, loop);
    window->setBackgroundColor(Color::hex(0x2B5876));
    auto card = colored(Rect(20, 40, 320, 400), Color::hex(0xF2F3F1));
    card->setCornerRadius(16);
    window->addSubview(card);
    auto title = std::make_shared<Label>(Rect(0, 16, 320, 30));
    title->setText("每日礼包 Daily Gift Pack");
    title->setFont(Font::named("PingFangSC-Medium", 20));
    title->setTextColor(Color::hex(0x333333));
    title->setTextAlignment(TextAlignment::Center);
    card->addSubview(title);
    auto body = std::make_shared<Label>(Rect(20, 56, 280, 80));
    body->setText(
        "登录即可领取钻石与金币。Log in every day to collect diamonds and coins; the gift resets at "
        "midnight.");
    body->setFont(Font::named("Helvetica", 14));
    body->setTextColor(Color::hex(0x666666));
    body->setNumberOfLines(0);
    body->setLineBreakMode(LineBreak::WordWrap);
    card->addSubview(body);
    auto icon = std::make_shared<ImageView>(Image::filled({48, 48}, 0.95, 0.6, 0.1, 1));
    icon->setFrame(Rect(20, 150, 48, 48));
    icon->setCornerRadius(10);
    icon->setClipsToBounds(true);
    card->addSubview(icon);
    auto field = std::make_shared<TextField>(Rect(84, 156, 216, 36));
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setPlaceholder("请输入兑换码 Code");
    field->setFont(Font::named("PingFang SC", 14));
    card->addSubview(field);
    auto button = std::make_shared<Button>(Rect(40, 220, 240, 44));
    button->setTitle("立即领取 Claim");
    button->setFont(Font::named("Helvetica-Bold", 17));
    button->setBackgroundColor(Color::hex(0xE94B3C));
    button->setCornerRadius(22);
    card->addSubview(button);
    auto spinner = std::make_shared<ActivityIndicatorView>(Rect(150, 290, 24, 24));
    card->addSubview(spinner);
    // Started before the clock moves, so the 0.25 s advance leaves the spinner with a non-identity
    // presentation transform.
    spinner->startAnimating();
    auto secure = std::make_shared<TextField>(Rect(40, 330, 240, 36));
    secure->setBorderStyle(TextBorderStyle::RoundedRect);
    secure->setSecureTextEntry(true);
    card->addSubview(secure);
    TestDriver driver(*window);
    // The tap focuses the secure field, so both the typed word and the composed text go to it;
    // texts() reports them joined as "secretmi".
    ASSERT_TRUE(driver.tap(*secure));
    driver.type("secret");
    driver.keyboard().compose("mi");
    // The toast lasts 2 s: shown after the 0.25 s advance, gone after a further 2 s.
    Toast::show(*window, "已复制 Copied", 2.0);
    loop.advance(0.25);
    EXPECT_FALSE(spinner->presentationTransform().isIdentity()) << "the spinner turns";

    const std::string path = testsupport::artifactPath("ui-sample-screen.png");
    // At scale 2 the 360 x 480 window gives 720 x 960 pixels; pixel (4, 4) lies outside the card
    // at points (20, 40), so it shows the window colour.
    ASSERT_TRUE(driver.writePng(path, 2.0));
    const gl::Image image = readPng(path);
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 960);
    EXPECT_TRUE(near(image.pixel(4, 4), {0x2B, 0x58, 0x76, 255}));
    // Rows 100-150 are points 50-75, overlapping the title, which sits at 40 + 16 = 56 points in
    // the window.
    EXPECT_GT(inkIn(image, 40, 100, 680, 150), 200) << "the title";
    EXPECT_EQ(driver.texts(), (std::vector<std::string>{"每日礼包 Daily Gift Pack", body->text(),
                                                        "立即领取 Claim", "secretmi", "已复制 Copied"}));
    loop.advance(2.0);
    EXPECT_EQ(driver.findText("已复制 Copied"), nullptr) << "the toast goes away";
}

TEST(Rendering, TemplateTintFillsOnlyWhereTheImageIsOpaque) {
    auto view = std::make_shared<ImageView>(Image::fromPixels(leftHalf(255, 0, 0)));
    view->setFrame(Rect(0, 0, 20, 10));
    const gl::Image plain = ViewRenderer::renderToImage(*view, 1.0);
    EXPECT_TRUE(near(plain.pixel(5, 5), {255, 0, 0, 255}));
    // The tint replaces the colour of opaque pixels only: the red left half becomes the tint, the
    // transparent right half stays empty.
    view->setTemplateTint(Color::hex(0x6137E7));
    const gl::Image tinted = ViewRenderer::renderToImage(*view, 1.0);
    EXPECT_TRUE(near(tinted.pixel(5, 5), {0x61, 0x37, 0xE7, 255}));
    EXPECT_TRUE(near(tinted.pixel(15, 5), {0, 0, 0, 0}));
}

TEST(Rendering, AFirstCharacterFontChangesOnlyTheFirstCharacter) {
    Label label(Rect(0, 0, 200, 40));
    label.setFont(Font::system(12));
    // 12-point text, then a 30-point first character: both height and width grow by more than 10.
    label.setText("￥88");
    const Size plain = label.sizeThatFits({0, 0});
    label.setFirstCharacterFont(Font::system(30));
    const Size marked = label.sizeThatFits({0, 0});
    EXPECT_GT(marked.height, plain.height + 10);
    EXPECT_GT(marked.width, plain.width + 10);
    // Only the first character: the digits' width stays, so the growth is one sign's worth.
    label.setText("￥8888888888");
    const Size longer = label.sizeThatFits({0, 0});
    label.setFirstCharacterFont(std::nullopt);
    const Size longerPlain = label.sizeThatFits({0, 0});
    // Ten digits instead of two: if the larger font reached the digits, the width gap would grow
    // with their count instead of matching the two-digit gap within 2 points.
    EXPECT_NEAR(longer.width - longerPlain.width, marked.width - plain.width, 2);
}

TEST(Rendering, ADisabledButtonDrawsItsBorrowedPicturesLighter) {
    const ImagePtr picture = Image::fromPixels(leftHalf(200, 100, 0));
    Button button(Rect(0, 0, 20, 10));
    button.setBackgroundImage(picture);
    EXPECT_TRUE(near(ViewRenderer::renderToImage(button, 1.0).pixel(5, 5), {200, 100, 0, 255}));
    button.setEnabled(false);
    // Worked per channel: 200 + 0.45 × 55 ≈ 225, 100 + 0.45 × 155 ≈ 170, 0 + 0.45 × 255 ≈ 115.
    gl::Image disabled = ViewRenderer::renderToImage(button, 1.0);
    // 45 % white over the picture; its transparent half stays transparent.
    EXPECT_TRUE(near(disabled.pixel(5, 5), {225, 170, 115, 255}));
    EXPECT_TRUE(near(disabled.pixel(15, 5), {0, 0, 0, 0}));
    struct Case {
        const char* what;
        bool adjusts;
        bool ownDisabledPicture;
    };
    // Neither case lightens: with adjusting off the shared picture draws as is, and a picture set
    // for the Disabled state draws as given even with adjusting on.
    for (const Case& c :
         {Case{"adjusting turned off", false, false}, Case{"a picture of its own", true, true}}) {
        Button other(Rect(0, 0, 20, 10));
        other.setBackgroundImage(picture);
        if (c.ownDisabledPicture) {
            other.setBackgroundImage(picture, ControlState::Disabled);
        }
        other.setAdjustsImageWhenDisabled(c.adjusts);
        other.setEnabled(false);
        EXPECT_TRUE(near(ViewRenderer::renderToImage(other, 1.0).pixel(5, 5), {200, 100, 0, 255})) << c.what;
    }
}
