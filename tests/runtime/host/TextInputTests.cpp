// The context's text input as scripts drive it (tavix_native.textInput): box edits over the game and
// the keyboard bar, the callbacks they send while the simulated keyboard types, and where their
// views go.
#include <gtest/gtest.h>

#include <string>

#include "oskit/text/TextLayout.h"
#include "oskit/ui/Button.h"
#include "runtime/host/TavixInputBoxIOS.h"
#include "runtime/host/TavixMultiLineEdit.h"
#include "runtime/host/TavixSingleLineEdit.h"
#include "runtime/host/TavixWXKeyboard.h"
#include "tests/runtime/host/TextInputTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tavix {
namespace {

using hosttest::TextInputHost;
using oskit::ui::Color;
using oskit::ui::Rect;

// Every callback goes into the log as "notify CODE VALUE" or "wx CODE VALUE".
const char* kLoggingGame = R"js(
var input = tavix_native.textInput;
input.notify = function (code, value) { log.push("notify " + code + " " + value); };
input.wxnotify = function (code, value) { log.push("wx " + code + " " + value); };
function box(fields) {
    var base = { inputType: "text", text: "", maxLength: -1, x: 10, y: 100, w: 200, h: 30,
                 font_size: 20, font_color: 0, textAlign: "left", verticalAlign: "middle" };
    for (var key in fields) { base[key] = fields[key]; }
    return JSON.stringify(base);
}
)js";

// Each test gets its own 320 x 480 host running kLoggingGame. box() and bar() dereference the
// input's views, which the context creates along with the text input.
class TextInputTest : public ::testing::Test {
protected:
    TextInputHost host{kLoggingGame};

    TavixInputBoxIOS& box() const { return *host.input().inputBox(); }
    TavixWXKeyboard& bar() const { return *host.input().keyboard(); }
    // Taking the log also clears it, so each check sees only what happened since the previous one.
    std::string log() const { return host.takeLog(); }
};

// The script gets a single TextInput instance whose constructor it cannot call: `new` throws a
// TypeError.
TEST_F(TextInputTest, ScriptSeesOneInstanceItCannotConstruct) {
    EXPECT_EQ(
        host.run(
            "[input instanceof tavix_native.TextInput, typeof input.show, typeof input.setBound].join()"),
        "true,function,function");
    EXPECT_EQ(host.run("try { new tavix_native.TextInput(); 'made' } catch (e) { String(e) }"),
              "TypeError: function is not a constructor");
}

TEST_F(TextInputTest, SingleLineBoxLiesOverTheElementReportsTypingAndEndsOnReturn) {
    // The call is show(mode, id, json). Mode 1 is the single-line edit, and the id 7 comes back as
    // the value when the edit ends.
    host.run("input.show(1, 7, box({ text: 'ab', font_color: 0xff0000, textAlign: 'center', h: 4 }))");
    ASSERT_NE(box().editing(), nullptr);
    TavixSingleLineEdit& edit = box().singleLineEdit();
    EXPECT_EQ(host.input().mode(), TextInput::SingleLine);
    EXPECT_EQ(edit.superview(), &host.container());
    // Never shorter than a line of its font.
    EXPECT_EQ(edit.frame(),
              Rect(10, 100, 200, std::ceil(oskit::text::lineHeight(oskit::text::Font::system(20)))));
    EXPECT_EQ(edit.text(), "ab");
    EXPECT_EQ(edit.textColor(), Color::hex(0xff0000));
    EXPECT_EQ(edit.textAlignment(), oskit::text::TextAlignment::Center);
    EXPECT_EQ(edit.font().size, 20);
    EXPECT_EQ(edit.backgroundColor(), Color::clear());
    EXPECT_TRUE(edit.isFirstResponder());
    EXPECT_TRUE(host.window().keyboard().isVisible());
    EXPECT_EQ(log(), "");

    // Each typed character is reported with the full text, so "c中" gives two reports.
    host.keyboard().type("c中");
    EXPECT_EQ(log(), "notify 1 abc | notify 1 abc中");
    host.keyboard().backspace();
    EXPECT_EQ(log(), "notify 1 abc");
    host.keyboard().pressReturn();
    // Return ends the edit with code 2 and the box's id, takes the edit out of the container and
    // hides the keyboard.
    EXPECT_EQ(log(), "notify 2 7");
    EXPECT_EQ(box().editing(), nullptr);
    EXPECT_EQ(edit.superview(), nullptr);
    EXPECT_FALSE(host.window().keyboard().isVisible());
    EXPECT_EQ(edit.text(), "abc") << "return takes no line break";
    // The script's blur after the end: nothing further.
    host.run("input.hide()");
    EXPECT_EQ(log(), "");
}

// Successive shows reuse the same single-line edit; only inputType "password" turns secure entry
// on.
TEST_F(TextInputTest, PasswordBoxHidesItsText) {
    host.run("input.show(1, 1, box({ inputType: 'password' }))");
    EXPECT_TRUE(box().singleLineEdit().isSecureTextEntry());
    host.run("input.show(1, 2, box({ inputType: 'tel' }))");
    EXPECT_FALSE(box().singleLineEdit().isSecureTextEntry());
}

TEST_F(TextInputTest, MaxLengthCutsBeforeComposedCharactersAndLeavesMarkedTextAlone) {
    host.run("input.show(1, 1, box({ maxLength: 3 }))");
    TavixSingleLineEdit& edit = box().singleLineEdit();
    host.keyboard().type("ab");
    EXPECT_EQ(log(), "notify 1 a | notify 1 ab");
    // Composing past the limit: the report is cut, the field keeps what the input method shows.
    host.keyboard().compose("cde");
    // The report stops at three characters while the field still shows all the marked text.
    // Committing "cd" then cuts the field itself to abc.
    EXPECT_EQ(log(), "notify 1 abc");
    EXPECT_EQ(edit.text(), "abcde");
    EXPECT_TRUE(edit.hasMarkedText());
    host.keyboard().commit("cd");
    EXPECT_EQ(log(), "notify 1 abc");
    EXPECT_EQ(edit.text(), "abc");
    EXPECT_FALSE(edit.hasMarkedText());

    // A surrogate pair across the limit goes whole, and so does a letter with its accent.
    host.run("input.show(1, 2, box({ maxLength: 2 }))");
    // The new show first ends the edit with id 1, giving code 2 with value 1.
    EXPECT_EQ(log(), "notify 2 1");
    // "a" plus the emoji is three UTF-16 units against a limit of two, so the emoji is dropped
    // whole instead of being split.
    host.keyboard().commit("a\xF0\x9F\x91\x8D");  // a + U+1F44D (two UTF-16 units)
    EXPECT_EQ(log(), "notify 1 a");
    EXPECT_EQ(edit.text(), "a");
    // "e" plus the accent would also pass the limit, so both are dropped and the text stays "a".
    host.keyboard().commit("e\xCC\x81");  // e + U+0301
    EXPECT_EQ(log(), "notify 1 a");

    // 0 empties the field on its first change.
    host.run("input.show(1, 3, box({ text: 'xyz', maxLength: 0 }))");
    // The show with id 3 first ends the edit with id 2.
    EXPECT_EQ(log(), "notify 2 2");
    EXPECT_EQ(edit.text(), "xyz") << "the limit applies from the first change";
    host.keyboard().type("q");
    EXPECT_EQ(log(), "notify 1 ");
    EXPECT_EQ(edit.text(), "");
}

TEST_F(TextInputTest, MultiLineBoxReportsEveryChangeUnlimitedAndFollowsItsBound) {
    // Mode 2 is the multi-line edit. Its maxLength of 2 is not applied and its height of 60 is
    // kept.
    host.run("input.show(2, 4, box({ text: 'one', maxLength: 2, y: 50, h: 60 }))");
    TavixMultiLineEdit& edit = box().multiLineEdit();
    EXPECT_EQ(host.input().mode(), TextInput::MultiLine);
    EXPECT_EQ(edit.frame(), Rect(10, 50, 200, 60));
    host.keyboard().type("x");
    host.keyboard().pressReturn();
    host.keyboard().type("y");
    EXPECT_EQ(log(), "notify 1 onex | notify 1 onex\n | notify 1 onex\ny");
    EXPECT_TRUE(edit.isFirstResponder()) << "return is a line break";
    // setBound changes only y and height; x and width stay as they were.
    host.run("input.setBound(JSON.stringify({ y: 40, height: 90 }))");
    EXPECT_EQ(edit.frame(), Rect(10, 40, 200, 90));
    host.run("input.setText('set', 0x00ff00)");
    EXPECT_EQ(edit.text(), "set");
    EXPECT_EQ(edit.textColor(), Color::hex(0x00ff00));
    EXPECT_EQ(log(), "") << "text set by the script is not reported back";
}

TEST_F(TextInputTest, AnotherShowEndsTheFirstEditBeforeTheSecondStarts) {
    // The second show ends the first edit inside its own call, so the end report falls between the
    // two "shown" entries. The single-line edit then holds the keys with id 2.
    host.run(
        "input.show(2, 1, box({})); log.push('shown');"
        "input.show(1, 2, box({ text: 'second' })); log.push('shown')");
    EXPECT_EQ(log(), "shown | notify 2 1 | shown");
    EXPECT_EQ(box().multiLineEdit().superview(), nullptr);
    EXPECT_TRUE(box().singleLineEdit().isFirstResponder());
    EXPECT_EQ(box().inputId(), 2);
}

TEST_F(TextInputTest, GameMovesUpWhileTheKeyboardWouldCoverTheEdit) {
    // An edit whose bottom (+5) is at 435; the keyboard's top is at 480 - 216 = 264.
    host.run("input.show(1, 1, box({ y: 400, h: 30 }))");
    // The edit's bottom is 430, plus a 5 point margin gives 435. That is 171 below the keyboard's
    // top at 264, so the container moves up by 171.
    EXPECT_EQ(host.container().frame(), Rect(0, -171, 320, 480));
    EXPECT_EQ(box().singleLineEdit().frameInWindow().maxY() + 5, 264);
    // The keyboard grows; the game goes up by the difference, not by the sum.
    host.keyboard().changeHeight(256);
    // The keyboard's top is now 480 - 256 = 224, and 435 - 224 = 211.
    EXPECT_EQ(host.container().frame(), Rect(0, -211, 320, 480));
    host.run("input.hide()");
    EXPECT_EQ(host.container().frame(), Rect(0, 0, 320, 480));
    // An edit the keyboard does not reach moves nothing.
    host.run("input.show(1, 2, box({ y: 20, h: 30 }))");
    // The bottom is 50 plus the 5 point margin, 55, which is well above 264.
    EXPECT_EQ(host.container().frame(), Rect(0, 0, 320, 480));
}

TEST_F(TextInputTest, TouchOnTheGameEndsTheEditAndATouchOnTheEditDoesNot) {
    host.run("input.show(1, 9, box({}))");
    // (50, 110) lies inside the edit, which starts at (10, 100) and is 200 wide.
    host.touchWindow(50, 110);  // on the edit
    EXPECT_EQ(log(), "");
    EXPECT_NE(box().editing(), nullptr);
    host.touchWindow(50, 300);  // on the game
    EXPECT_EQ(log(), "notify 2 9");
    EXPECT_EQ(box().editing(), nullptr);
}

TEST_F(TextInputTest, KeyboardBarSingleLineReportsShowTypingConfirmAndCompletion) {
    // Mode 3 with id -1 is the keyboard bar. It docks in the window instead of the game's
    // container and uses the text field because it is single-line.
    host.run(
        "input.show(3, -1, JSON.stringify({ defaultValue: 'hello', maxLength: 7, confirmType: 'SEND' }))");
    TavixWXKeyboard& keyboardBar = bar();
    EXPECT_EQ(host.input().mode(), TextInput::KeyboardBar);
    EXPECT_EQ(keyboardBar.superview(), &host.window());
    EXPECT_TRUE(keyboardBar.textField().isFirstResponder());
    EXPECT_EQ(keyboardBar.textField().superview(), &keyboardBar);
    EXPECT_EQ(keyboardBar.textView().superview(), nullptr);
    EXPECT_EQ(keyboardBar.sendButton().superview(), nullptr);
    // confirmType "SEND" gives the return key the label "send".
    EXPECT_EQ(keyboardBar.returnKeyLabel(), "send");
    // The keyboard came up as the field took the keys: the first report has its top.
    EXPECT_EQ(log(), "wx 1 264");
    EXPECT_EQ(keyboardBar.frame().maxY(), 264) << "docked on the keyboard";
    EXPECT_EQ(keyboardBar.frame().size.width, 320);
    // 320 less 260 leaves 60 points beside the field, even though the send button is not shown in
    // single-line mode.
    EXPECT_EQ(keyboardBar.textField().frame().size.width, 260) << "room for the button";

    // "hello" plus "!?" is seven characters, the maxLength, so the x is cut and the third report
    // repeats "hello!?".
    host.keyboard().type("!?x");
    EXPECT_EQ(log(), "wx 2 hello! | wx 2 hello!? | wx 2 hello!?");
    host.keyboard().pressReturn();
    // Return sends code 3 and then code 4, and takes the bar away.
    EXPECT_EQ(log(), "wx 3 hello!? | wx 4 hello!?");
    EXPECT_EQ(keyboardBar.superview(), nullptr);
    EXPECT_FALSE(host.window().keyboard().isVisible());
}

TEST_F(TextInputTest, KeyboardBarWithConfirmHoldKeepsTheKeyboardUntilHidden) {
    // confirmHold "yes" reads as true, so each return sends code 3 only and the field keeps the
    // keys.
    host.run("input.show(3, -1, JSON.stringify({ confirmHold: 'yes' }))");
    EXPECT_EQ(log(), "wx 1 264");
    host.keyboard().type("a");
    host.keyboard().pressReturn();
    host.keyboard().pressReturn();
    EXPECT_EQ(log(), "wx 2 a | wx 3 a | wx 3 a");
    EXPECT_TRUE(bar().textField().isFirstResponder());
    EXPECT_EQ(bar().superview(), &host.window());
    // The script's hide takes the bar away; the field reports completion as it lets go.
    host.run("input.hide(); log.push('hidden')");
    EXPECT_EQ(log(), "wx 4 a | hidden");
    EXPECT_EQ(bar().superview(), nullptr);
}

TEST_F(TextInputTest, KeyboardBarMultiLineSendsWithItsButton) {
    // multiple 1 reads as true, which puts the text view in the bar instead of the field and shows
    // the send button, titled "Go" for confirmType go. maxLength 0 cuts nothing here, unlike in
    // the box edit.
    host.run("input.show(3, -1, JSON.stringify({ multiple: 1, confirmType: 'go', maxLength: 0 }))");
    TavixWXKeyboard& keyboardBar = bar();
    EXPECT_TRUE(keyboardBar.textView().isFirstResponder());
    EXPECT_EQ(keyboardBar.textField().superview(), nullptr);
    EXPECT_EQ(keyboardBar.sendButton().currentTitle(), "Go");
    const double oneLine = keyboardBar.frame().size.height;
    host.keyboard().type("ab");
    host.keyboard().pressReturn();
    host.keyboard().type("c");
    EXPECT_EQ(log(), "wx 1 264 | wx 2 a | wx 2 ab | wx 2 ab\n | wx 2 ab\nc");
    EXPECT_GT(keyboardBar.frame().size.height, oneLine) << "the bar grows with its lines";
    EXPECT_EQ(keyboardBar.frame().maxY(), 264);
    // The button's height follows the bar's as the bar grows.
    EXPECT_EQ(keyboardBar.sendButton().frame().size.height, keyboardBar.frame().size.height);
    // Five lines at most, then the view stops growing.
    host.keyboard().type("\n\n\n\n\n\n");
    // After six more line breaks the text is past five lines, so one further break leaves the
    // height unchanged.
    const double tallest = keyboardBar.frame().size.height;
    host.keyboard().type("\n");
    EXPECT_EQ(keyboardBar.frame().size.height, tallest);
    // Empties the log so the next check sees only the button's reports.
    log();

    // The send button sends code 3 and code 4 like return in the single-line bar, and takes the
    // bar away.
    host.driver->tap(keyboardBar.sendButton());
    EXPECT_EQ(log(), "wx 3 ab\nc\n\n\n\n\n\n\n | wx 4 ab\nc\n\n\n\n\n\n\n");
    EXPECT_EQ(keyboardBar.superview(), nullptr);
}

TEST_F(TextInputTest, KeyboardBarSendWithConfirmHoldStays) {
    // With confirmHold, the button sends code 3 only and the text view keeps the keys.
    host.run("input.show(3, -1, JSON.stringify({ multiple: true, confirmHold: true }))");
    host.keyboard().type("z");
    log();
    host.driver->tap(bar().sendButton());
    EXPECT_EQ(log(), "wx 3 z");
    EXPECT_TRUE(bar().textView().isFirstResponder());
}

TEST_F(TextInputTest, KeyboardBarMaxLengthCutsTypingAndMarkedTextIsLeftToTheInputMethod) {
    // maxLength "4" is read as 4 from its digits, and the default value is cut to that length when
    // shown.
    host.run("input.show(3, -1, JSON.stringify({ defaultValue: 'abcdef', maxLength: '4' }))");
    EXPECT_EQ(bar().textField().text(), "abcd") << "the default value is cut too";
    log();
    host.keyboard().type("e");
    // The typed e is cut, so the report repeats abcd.
    EXPECT_EQ(log(), "wx 2 abcd");
    host.keyboard().backspace();
    host.keyboard().compose("xy");
    // As in the box edit, the report is cut to four characters while the field keeps the marked
    // "xy". The commit then cuts the field.
    EXPECT_EQ(log(), "wx 2 abc | wx 2 abcx");
    EXPECT_EQ(bar().textField().text(), "abcxy");
    host.keyboard().commit("xy");
    EXPECT_EQ(log(), "wx 2 abcx");
    EXPECT_EQ(bar().textField().text(), "abcx");
}

TEST_F(TextInputTest, SecondKeyboardBarShowEndsNothingAndReportsTheScreenBottom) {
    host.run("input.show(3, -1, JSON.stringify({ defaultValue: 'one' }))");
    EXPECT_EQ(log(), "wx 1 264");
    // The keyboard is up already: no frame change comes while the view takes the keys.
    host.run("input.show(3, -1, JSON.stringify({ defaultValue: 'two', multiple: true }))");
    // The first show reported the keyboard's top, 264. This one finds the keyboard already up and
    // reports the window's bottom, 480.
    EXPECT_EQ(log(), "wx 1 480");
    EXPECT_TRUE(bar().textView().isFirstResponder());
    EXPECT_EQ(bar().textView().text(), "two");
    // setText replaces the text without a callback.
    host.run("input.setText('three', 0)");
    EXPECT_EQ(bar().textView().text(), "three");
    EXPECT_EQ(log(), "");
    // Empty options take the bar away.
    host.run("input.show(3, -1, '')");
    // Empty options parse to no config, and that takes the bar away.
    EXPECT_EQ(bar().superview(), nullptr);
}

TEST_F(TextInputTest, TouchOnTheGameLeavesTheKeyboardBar) {
    host.run("input.show(3, -1, '{}')");
    log();
    // Unlike the box edit, a touch on the game leaves the bar in place.
    host.touchWindow(50, 100);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(bar().superview(), &host.window());
}

TEST_F(TextInputTest, RepeatedCreationWarnsAndKeepsTheFirstViews) {
    test::LogCapture capture;
    TavixInputBoxIOS* first = host.input().inputBox();
    // A second create() logs a warning and keeps the first input box.
    host.input().create();
    EXPECT_EQ(host.input().inputBox(), first);
    EXPECT_TRUE(capture.contains("repeated creation of InputBoxImp"));
}

TEST_F(TextInputTest, StoppingTheGameTakesTheEditAwayWithoutCallbacks) {
    host.run("input.show(1, 5, box({}))");
    // The shared pointer keeps the edit alive through the context's teardown, so its superview can
    // still be checked.
    std::shared_ptr<oskit::ui::View> edit = box().singleLineEdit().shared_from_this();
    host.host->player()->stop(false);
    EXPECT_EQ(edit->superview(), nullptr);
    EXPECT_FALSE(host.window().keyboard().isVisible());
    // Stopping the player also drops the context's text input.
    EXPECT_EQ(host.host->context()->textInput(), nullptr);
}

}  // namespace
}  // namespace tavix
