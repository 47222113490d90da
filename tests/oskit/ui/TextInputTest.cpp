/*
 * Tests text entry into TextField and TextView by driving a window through TestDriver, its
 * simulated keyboard and the window's Keyboard, all on a virtual clock. LimitingDelegate logs
 * every delegate callback as a string and refuses any edit that would push the text past maxLength
 * UTF-16 units. Each test can therefore check the resulting text and the exact order of delegate
 * calls. The fixture builds a 320×480 window holding one delegated field. Each test first gives
 * that field the focus, by a tap or by becomeFirstResponder, and only then types.
 */
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <string>
#include <vector>

#include "oskit/ui/TestDriver.h"
#include "oskit/ui/TextField.h"
#include "oskit/ui/TextView.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

// Delegate whose answers tests change between steps: maxLength caps the text length, and allowEnd
// decides whether editing may end.
class LimitingDelegate : public TextFieldDelegate {
public:
    std::vector<std::string> calls;
    std::size_t maxLength = 100;
    bool allowEnd = true;

    // The comma operator logs first and then returns true, so beginning to edit is always allowed.
    bool textFieldShouldBeginEditing(TextField&) override { return calls.push_back("shouldBegin"), true; }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override { return calls.push_back("shouldEnd"), allowEnd; }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("didEnd"); }
    // Logs "change location,length 'replacement'" with UTF-16 positions; a backspace after "ab中d"
    // logs "change 3,1 ''".
    bool shouldChangeCharacters(TextField& field, TextRange range, const std::string& replacement) override {
        calls.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) +
                        " '" + replacement + "'");
        // New length is the current length, minus the replaced units, plus the replacement's
        // units. With "ab中d" (4 units, since 中 is one unit) and maxLength 4, typing "e" at 4,0
        // gives 4 - 0 + 1 = 5, so the edit is refused.
        const std::size_t length =
            oskit::text::utf16Length(field.text()) - range.length + oskit::text::utf16Length(replacement);
        return length <= maxLength;
    }
    bool textFieldShouldReturn(TextField&) override { return calls.push_back("return"), true; }
};

class TextEditing : public ::testing::Test {
protected:
    // The 200×40 field at (10,10) lies inside the window, so taps on it reach it.
    void SetUp() override {
        field = std::make_shared<TextField>(Rect(10, 10, 200, 40));
        field->setDelegate(&delegate);
        window->addSubview(field);
    }
    // Members initialise in declaration order: loop needs clock, window needs loop, and driver
    // needs window. Reordering them would pass unbuilt objects.
    VirtualClock clock;
    RunLoop loop{clock};
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{320, 480}, loop);
    TestDriver driver{*window};
    LimitingDelegate delegate;
    std::shared_ptr<TextField> field;
};

}  // namespace

TEST_F(TextEditing, TapFocusesTypingGoesThroughTheDelegateAndTheKeyboardSlidesIn) {
    std::vector<Rect> shown;
    window->keyboard().addObserver(KeyboardNotification::WillShow,
                                   [&](const KeyboardFrameChange& c) { shown.push_back(c.end); });
    int changes = 0;
    field->addAction([&](Control&) { ++changes; }, EditingChanged);
    // With no first responder, typed text has nowhere to go and type reports false.
    EXPECT_FALSE(driver.type("x"));  // nothing has the focus
    ASSERT_TRUE(driver.tap(*field));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    ASSERT_EQ(shown.size(), 1u);
    // The keyboard's end frame is 216 high and sits on the bottom edge: y = 480 - 216 = 264.
    EXPECT_EQ(shown[0], Rect(0, 480 - 216, 320, 216));
    EXPECT_TRUE(window->keyboard().isVisible());
    delegate.maxLength = 4;
    // The "e" is refused at length 5 > 4. EditingChanged fires only for the four accepted edits,
    // so changes is 4.
    driver.type("ab中de");
    EXPECT_EQ(field->text(), "ab中d");
    EXPECT_EQ(changes, 4);
    driver.keyboard().backspace();
    EXPECT_EQ(field->text(), "ab中");
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"shouldBegin", "didBegin", "change 0,0 'a'",
                                                        "change 1,0 'b'", "change 2,0 '中'", "change 3,0 'd'",
                                                        "change 4,0 'e'", "change 3,1 ''"}));
}

// Composition updates bypass the delegate; only the commit is asked about, as one replacement of
// the whole marked range.
TEST_F(TextEditing, MarkedTextIsReplacedByTheCommitAndKeptOutOfTheDelegateUntilThen) {
    ASSERT_TRUE(field->becomeFirstResponder());
    driver.type("hi ");
    delegate.calls.clear();
    SimulatedKeyboard& keys = driver.keyboard();
    keys.compose("n");
    keys.compose("ni");
    keys.compose("ni h");
    EXPECT_TRUE(field->hasMarkedText());
    EXPECT_EQ(field->text(), "hi ni h");  // text includes the composition, as UIKit's does
    EXPECT_EQ(field->markedText(), "ni h");
    EXPECT_EQ(field->markedRange(), (TextRange{3, 4}));
    EXPECT_TRUE(delegate.calls.empty());
    // Keys belong to the input method while it composes.
    window->keyboard().handleKey(KeyEvent{true, false, SDLK_BACKSPACE, 0, 0});
    // The backspace went to the input method and left the text unchanged.
    EXPECT_EQ(field->text(), "hi ni h");
    keys.commit("你好");
    EXPECT_EQ(field->text(), "hi 你好");
    EXPECT_FALSE(field->hasMarkedText());
    // The caret sits after the commit: "hi " is 3 units and "你好" is 2, so 5.
    EXPECT_EQ(field->caretPosition(), 5u);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"change 3,4 '你好'"}));
    // An emptied composition leaves nothing; one that is left when editing ends is kept.
    keys.compose("x");
    // Composing the empty string drops the marked "x" without a delegate call.
    keys.compose("");
    EXPECT_EQ(field->text(), "hi 你好");
    keys.compose("ma");
    field->resignFirstResponder();
    EXPECT_EQ(field->text(), "hi 你好ma");
    EXPECT_FALSE(field->hasMarkedText());
}

TEST_F(TextEditing, SdlTextAndCompositionEventsReachTheFocusedField) {
    ASSERT_TRUE(field->becomeFirstResponder());
    Keyboard& keyboard = window->keyboard();
    EXPECT_TRUE(keyboard.handleTextInput({TextInputEvent::Kind::Composition, "zhong", 5, 0}));
    EXPECT_EQ(field->markedText(), "zhong");
    EXPECT_TRUE(keyboard.handleTextInput({TextInputEvent::Kind::Commit, "中", 0, 0}));
    EXPECT_EQ(field->text(), "中");
    // The left arrow moves the caret before "中", so the next commit is inserted in front of it.
    EXPECT_TRUE(keyboard.handleKey({true, false, SDLK_LEFT, 0, 0}));
    keyboard.handleTextInput({TextInputEvent::Kind::Commit, "a", 0, 0});
    EXPECT_EQ(field->text(), "a中");
    field->resignFirstResponder();
    // Once no field is focused, neither text nor keys are taken, and the handlers report false.
    EXPECT_FALSE(keyboard.handleTextInput({TextInputEvent::Kind::Commit, "b", 0, 0}));
    EXPECT_FALSE(keyboard.handleKey({true, false, SDLK_a, 0, 0}));
}

TEST_F(TextEditing, ReturnEndsEditingOnlyWhenSomethingListensAndRefusalsKeepTheFocus) {
    ASSERT_TRUE(field->becomeFirstResponder());
    // With no EditingDidEndOnExit action, Return leaves the focus where it is.
    driver.keyboard().pressReturn();
    EXPECT_TRUE(field->isFirstResponder());
    int exits = 0;
    field->addAction([&](Control&) { ++exits; }, EditingDidEndOnExit);
    delegate.allowEnd = false;
    // The action fires, but textFieldShouldEndEditing answers false, so the field stays first
    // responder.
    driver.keyboard().pressReturn();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(field->isFirstResponder());
    delegate.allowEnd = true;
    std::vector<Rect> hidden;
    window->keyboard().addObserver(KeyboardNotification::DidHide,
                                   [&](const KeyboardFrameChange& c) { hidden.push_back(c.end); });
    // Now both agree, so editing ends, the keyboard hides once, and didEnd is the last delegate
    // call.
    driver.keyboard().pressReturn();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(hidden.size(), 1u);
    EXPECT_EQ(delegate.calls.back(), "didEnd");
}

// The view has no delegate. Return inserts "\n" instead of ending editing.
TEST_F(TextEditing, TextViewTakesLineBreaksAndSecureFieldsStillHoldTheRealText) {
    auto view = std::make_shared<TextView>(Rect(10, 100, 200, 100));
    window->addSubview(view);
    ASSERT_TRUE(driver.tap(*view));
    driver.type("one");
    driver.keyboard().pressReturn();
    driver.type("two");
    EXPECT_EQ(view->text(), "one\ntwo");
    field->setSecureTextEntry(true);
    ASSERT_TRUE(field->becomeFirstResponder());
    driver.type("pw");
    // Secure entry changes only how the text is shown; text() returns what was typed.
    EXPECT_EQ(field->text(), "pw");
    field->setText("");
    field->setPlaceholder("密码");
    // A placeholder is not part of the text.
    EXPECT_EQ(field->text(), "");
}
