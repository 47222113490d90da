// The web-game adapter's <input> and <textarea> over the runtime's text input: focus lays the edit
// box over the element's box, typing becomes the value with "input" events, and the end of the
// edit blurs the element with the events a browser fires. Pictures of the edit box and the keyboard
// bar over a game are kept in test-artifacts/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "oskit/app/Png.h"
#include "oskit/text/TextLayout.h"
#include "runtime/host/TavixInputBoxIOS.h"
#include "runtime/host/TavixMultiLineEdit.h"
#include "runtime/host/TavixSingleLineEdit.h"
#include "runtime/host/TavixWXKeyboard.h"
#include "tests/runtime/host/TextInputTestSupport.h"
#include "tests/support/TestArtifacts.h"

namespace tavix {
namespace {

using hosttest::TextInputHost;
using oskit::ui::Color;
using oskit::ui::Rect;

// A field at (20, 380) 200 x 30 and a textarea at (20, 40) 280 x 60 in the page's body; `watch`
// logs the events of an element.
const char* kPage = R"js(
function place(element, left, top, width, height) {
    var s = element.style;
    s.position = "absolute";
    s.left = left + "px"; s.top = top + "px"; s.width = width + "px"; s.height = height + "px";
    return element;
}
function watch(element, name) {
    ["focus", "focusin", "input", "change", "blur", "focusout"].forEach(function (type) {
        element.addEventListener(type, function (e) {
            log.push(name + " " + type + (type === "input" ? " " + element.value + " " + e.inputType + " " + e.data : ""));
        });
    });
}
var field = place(document.createElement("input"), 20, 380, 200, 30);
field.style.fontSize = "18px";
field.style.color = "rgb(255, 128, 0)";
field.style.textAlign = "center";
field.value = "hi";
document.body.appendChild(field);
watch(field, "field");
var area = place(document.createElement("textarea"), 20, 40, 280, 60);
area.style.color = "#00f";
document.body.appendChild(area);
watch(area, "area");
)js";

class AdapterTextInputTest : public ::testing::Test {
protected:
    TextInputHost host{kPage};

    TavixInputBoxIOS& box() const { return *host.input().inputBox(); }
    // Takes the page's log. Entries are joined with " | " and the log is emptied by each take, so
    // every check sees only the events since the previous one.
    std::string log() const { return host.takeLog(); }
};

TEST_F(AdapterTextInputTest, FocusLaysTheEditBoxOverTheElement) {
    // Before any focus the input's type is "text", its maxLength is -1 and its value is the one
    // the page set. The body holds the focus.
    EXPECT_EQ(host.run("[field.type, field.maxLength, field.value, area.type, document.activeElement === "
                       "document.body].join()"),
              "text,-1,hi,textarea,true");
    host.run("field.focus()");
    // Focus fires focus and then focusin.
    EXPECT_EQ(log(), "field focus | field focusin");
    EXPECT_EQ(host.run("String(document.activeElement === field)"), "true");
    // An input gets the box's single-line edit. editing() tells which edit is active.
    TavixSingleLineEdit& edit = box().singleLineEdit();
    ASSERT_EQ(box().editing(), &edit);
    // The edit's frame is the CSS box from place(): left 20, top 380, 200 x 30.
    EXPECT_EQ(edit.frame(), Rect(20, 380, 200, 30));
    EXPECT_EQ(edit.text(), "hi");
    // The element's style carries over: 18px gives size 18, rgb(255, 128, 0) gives 0xff8000, and
    // text-align center gives centred text.
    EXPECT_EQ(edit.font().size, 18);
    EXPECT_EQ(edit.textColor(), Color::hex(0xff8000));
    EXPECT_EQ(edit.textAlignment(), oskit::text::TextAlignment::Center);
    // The field's bottom (410, +5) would be under the keyboard's top (264).
    EXPECT_EQ(host.container().frame().origin.y, -151);
    // A second focus of the same element changes nothing.
    host.run("field.focus()");
    // Empty because the log was just taken and the repeated focus fired no events.
    EXPECT_EQ(log(), "");
}

TEST_F(AdapterTextInputTest, TypingSetsTheValueAndReturnEndsTheEditWithChangeAndBlur) {
    host.run(
        "document.body.addEventListener('input', function () { log.push('body heard input'); });"
        "field.focus(); log.length = 0;");
    // Each key fires one input event: "!" is insertText with data "!", backspace is
    // deleteContentBackward with data null, and "s" is insertText. The value goes hi → hi! → hi →
    // his.
    host.keyboard().type("!");
    host.keyboard().backspace();
    host.keyboard().type("s");
    EXPECT_EQ(log(),
              "field input hi! insertText ! | body heard input | field input hi deleteContentBackward null | "
              "body heard input | field input his insertText s | body heard input");
    EXPECT_EQ(host.run("field.value"), "his");
    // Return ends a single-line edit. change fires because "his" differs from the "hi" the edit
    // began with, then blur and focusout follow.
    host.keyboard().pressReturn();
    EXPECT_EQ(log(), "field change | field blur | field focusout");
    EXPECT_EQ(box().editing(), nullptr);
    EXPECT_EQ(host.run("String(document.activeElement === document.body)"), "true");
    // The container lifted to -151 for the field returns to 0 once the edit ends.
    EXPECT_EQ(host.container().frame().origin.y, 0);
}

TEST_F(AdapterTextInputTest, ScriptBlurAndAnotherFocusEndTheEdit) {
    host.run("field.focus(); field.blur()");
    // Blurring with the value still at its starting "hi" fires no change.
    EXPECT_EQ(log(), "field focus | field focusin | field blur | field focusout")
        << "no change: the value is the same";
    EXPECT_EQ(box().editing(), nullptr);

    // A value set from script while the edit is open is copied into the edit.
    host.run("field.focus(); field.value = 'set by the game'");
    EXPECT_EQ(box().singleLineEdit().text(), "set by the game");
    // Focusing another element ends the field's edit first. change fires because the script
    // changed the value, then the area's focus events follow.
    host.run("area.focus()");
    EXPECT_EQ(log(),
              "field focus | field focusin | field change | field blur | field focusout | area focus | area "
              "focusin");
    EXPECT_EQ(box().editing(), &box().multiLineEdit());
    EXPECT_EQ(box().multiLineEdit().frame(), Rect(20, 40, 280, 60));
    // "#00f" expands to 0x0000ff.
    EXPECT_EQ(box().multiLineEdit().textColor(), Color::hex(0x0000ff));
}

TEST_F(AdapterTextInputTest, TouchOnTheGameBlursTheField) {
    host.run("field.focus(); log.length = 0");
    // A touch on the game outside the edit ends it. No change fires since nothing was typed.
    host.touchWindow(160, 100);
    EXPECT_EQ(log(), "field blur | field focusout");
    EXPECT_EQ(box().editing(), nullptr);
}

TEST_F(AdapterTextInputTest, MaxLengthAttributeCutsTheValue) {
    host.run("field.maxLength = 4; field.focus(); log.length = 0");
    // With "hi" and a maxLength of 4, "a" and "b" fit and "c" is dropped without any input event.
    host.keyboard().type("abc");
    EXPECT_EQ(host.run("field.value"), "hiab");
    EXPECT_EQ(log(), "field input hia insertText a | field input hiab insertText b");
    // Setting a negative maxLength throws rather than removing the limit.
    EXPECT_EQ(host.run("try { field.maxLength = -1 } catch (e) { e.name }"), "IndexSizeError");
}

TEST_F(AdapterTextInputTest, TextareaGrowsItsEditAndTakesLineBreaks) {
    host.run("area.focus(); log.length = 0");
    host.keyboard().type("a");
    // In a textarea, Return inserts "\n" instead of ending the edit.
    host.keyboard().pressReturn();
    EXPECT_EQ(host.run("JSON.stringify(area.value)"), "\"a\\n\"");
    // A style change while editing resizes the open edit at once.
    host.run("area.style.height = '90px'");
    EXPECT_EQ(box().multiLineEdit().frame(), Rect(20, 40, 280, 90));
    EXPECT_EQ(host.run("area.style.height"), "90px");
}

TEST_F(AdapterTextInputTest, FieldsInsideTransformedBoxesAreMeasuredThroughTheTransform) {
    host.run(
        "var stage = place(document.createElement('div'), 10, 20, 400, 400);"
        "stage.style.transform = 'matrix(0.5, 0, 0, 0.5, 0, 0)';"
        "stage.style.transformOrigin = '0% 0% 0px';"
        "var inner = place(document.createElement('input'), 100, 200, 200, 40);"
        "inner.style.fontSize = '20px';"
        "stage.appendChild(inner); document.body.appendChild(stage); inner.focus()");
    // The stage at (10, 20) is scaled by 0.5 from its top-left. The inner box at (100, 200) lands
    // at 10 + 50 = 60 and 20 + 100 = 120, its width 200 becomes 100 and its font 20 becomes 10.
    EXPECT_EQ(box().singleLineEdit().frame().origin, (oskit::ui::Point{60, 120}));
    EXPECT_EQ(box().singleLineEdit().frame().size.width, 100);
    EXPECT_EQ(box().singleLineEdit().font().size, 10);
    // A field outside the page cannot take the focus.
    host.run("var loose = document.createElement('input'); loose.focus()");
    // The loose input is not in the document, so its focus() leaves inner focused.
    EXPECT_EQ(host.run("String(document.activeElement === inner)"), "true");
}

// The pictures: a game that draws its own field box (white) on blue, with the native edit over it,
// and the keyboard bar over the same game.
class TextInputPictures : public ::testing::Test {
protected:
    // The page clears blue and draws a white box with the scissor. GL counts y from the bottom, so
    // 480 - 130 - 36 = 314 puts the box at CSS top 130, 36 high, under the field.
    static constexpr const char* kGame = R"js(
var canvas = document.createElement("canvas");
canvas.width = 320; canvas.height = 480;
document.body.appendChild(canvas);
var gl = canvas.getContext("webgl");
tavix_native.onTick = function () {
    gl.disable(gl.SCISSOR_TEST);
    gl.clearColor(0.1, 0.3, 0.6, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(20, 480 - 130 - 36, 280, 36);
    gl.clearColor(1, 1, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    return true;
};
var field = document.createElement("input");
["left:20px", "top:130px", "width:280px", "height:36px", "fontSize:20px", "color:#202020"].forEach(function (rule) {
    var parts = rule.split(":");
    field.style[parts[0]] = parts[1];
});
document.body.appendChild(field);
)js";

    // Runs a few frames and writes the last picture; returns it.
    oskit::gl::Image picture(TextInputHost& host, const std::string& name) {
        oskit::gl::Image last;
        // The sink captures last by reference, so it is removed before picture returns and last
        // goes away.
        const auto sink =
            host.host->app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
        host.host->ticks(3);
        host.host->app->removeFrameSink(sink);
        std::string error;
        // Writes the last frame to the test artifacts so the picture can be looked at.
        EXPECT_TRUE(oskit::writePng(testsupport::artifactPath(name), last, &error)) << error;
        return last;
    }
    static bool isGameBlue(const oskit::gl::Image& image, int x, int y) {
        const auto p = image.pixel(x, y);
        // The game's clear colour (0.1, 0.3, 0.6) is about (26, 77, 153) in 8 bits, and these
        // ranges bracket it.
        return p[0] < 40 && p[1] > 60 && p[1] < 90 && p[2] > 140 && p[2] < 170;
    }
    // Counts pixels with all three channels below 128. Rect coordinates are used as pixel indices,
    // so the image must be at 1x, as EditBoxOverTheGame asserts with its width of 320.
    static int darkPixels(const oskit::gl::Image& image, const Rect& area) {
        int dark = 0;
        for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
            for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
                const auto p = image.pixel(x, y);
                dark += p[0] < 128 && p[1] < 128 && p[2] < 128;
            }
        }
        return dark;
    }
};

TEST_F(TextInputPictures, EditBoxOverTheGame) {
    TextInputHost host(kGame);
    host.run("field.focus()");
    host.keyboard().type("Hello ");
    // Composed text is shown in the edit along with the typed text.
    host.keyboard().compose("世界");
    const oskit::gl::Image image = picture(host, "text-input-box.png");
    ASSERT_EQ(image.width, 320);
    // The field's bottom (166, +5) clears the keyboard's top (264): the game stays where it is.
    EXPECT_EQ(host.container().frame().origin.y, 0);
    // Typed text inside the game's white box, none outside it.
    EXPECT_GT(darkPixels(image, Rect(20, 130, 280, 36)), 100);
    // The 60 rows below the box hold no dark pixels, so no text is drawn outside the game's box.
    EXPECT_EQ(darkPixels(image, Rect(20, 180, 280, 60)), 0);
    EXPECT_TRUE(isGameBlue(image, 10, 300));
}

TEST_F(TextInputPictures, KeyboardBarOverTheGame) {
    TextInputHost host(kGame);
    // The game opens the keyboard bar itself through tavix_native.textInput.show, with its options
    // given as JSON.
    host.run(
        "tavix_native.textInput.show(3, -1, JSON.stringify({ multiple: true, confirmType: 'send',"
        " defaultValue: 'A message for the team' }))");
    host.keyboard().type("!");
    const oskit::gl::Image image = picture(host, "text-input-keyboard-bar.png");
    const Rect bar = host.input().keyboard()->frame();
    // The bar's bottom is the keyboard's top, 264, as in the adapter tests.
    EXPECT_EQ(bar.maxY(), 264);
    // White bar with dark text, the game's blue above it.
    const auto inside = image.pixel(static_cast<int>(bar.maxX()) - 70, static_cast<int>(bar.minY()) + 3);
    // A point 70 in from the bar's right edge and 3 below its top is near white.
    EXPECT_GT(inside[0], 240);
    EXPECT_GT(darkPixels(image, bar), 50);
    // Ten points above the bar the game is still its blue.
    EXPECT_TRUE(isGameBlue(image, 10, static_cast<int>(bar.minY()) - 10));
}

}  // namespace
}  // namespace tavix
