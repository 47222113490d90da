/*
 * Tests editing in a TextField and scrolling in a TextView: the caret's blink on the virtual
 * clock, selection by keys, taps and input composition, the clear button, side views, long lines,
 * and a rendered picture. The FieldEditing fixture puts a 240 by 40 field at (10, 10) in a 320 by
 * 480 window. Its RecordingDelegate logs every change and clear the field asks about, and can
 * refuse the clear. key() sends a raw key event straight to the window's keyboard. pointBefore
 * lays the text out with the field's own font to find where a caret sits in window coordinates.
 */
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <filesystem>
#include <string>
#include <vector>

#include "oskit/text/TextLayout.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/TextField.h"
#include "oskit/ui/TextView.h"
#include "oskit/ui/ViewRenderer.h"
#include "tests/support/TestArtifacts.h"

using namespace oskit;
using namespace oskit::ui;

namespace oskit::ui {
// Found by gtest through argument lookup, so a failed TextRange check prints as {location,
// length}.
void PrintTo(const TextRange& range, std::ostream* out) {
    *out << "{" << range.location << ", " << range.length << "}";
}
}  // namespace oskit::ui

namespace {

class RecordingDelegate : public TextFieldDelegate {
public:
    // Change entries read "change location,length 'replacement'", so a test can compare exact
    // ranges.
    std::vector<std::string> calls;
    bool allowClear = true;
    bool shouldChangeCharacters(TextField&, TextRange range, const std::string& replacement) override {
        calls.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) +
                        " '" + replacement + "'");
        return true;
    }
    // The comma operator logs the call, then returns allowClear; setting it to false makes the
    // field keep its text.
    bool textFieldShouldClear(TextField&) override { return calls.push_back("clear"), allowClear; }
};

class FieldEditing : public ::testing::Test {
protected:
    void SetUp() override {
        field = std::make_shared<TextField>(Rect(10, 10, 240, 40));
        field->setDelegate(&delegate);
        window->addSubview(field);
    }
    bool key(std::int32_t code, std::uint16_t modifiers = 0) {
        // Returns what handleKey returns, so a test can check that a shortcut such as Ctrl-A was
        // handled.
        return window->keyboard().handleKey({true, false, code, 0, modifiers});
    }
    // The window point of the caret before byte `index` of the field's text.
    Point pointBefore(std::size_t index) {
        // Only the caret's x is taken from the layout. It is offset by the field's origin and its
        // text rect, and y is the field's vertical middle, a point inside the field.
        text::TextLayout layout;
        layout.setFont(field->font());
        layout.setText(field->text());
        double x = 0, y = 0, h = 0;
        layout.caret(static_cast<int>(index), x, y, h);
        return {field->frame().minX() + field->textRect().minX() + x, field->frame().midY()};
    }
    VirtualClock clock;
    RunLoop loop{clock};
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{320, 480}, loop);
    TestDriver driver{*window};
    RecordingDelegate delegate;
    std::shared_ptr<TextField> field;
};

}  // namespace

// The half period is near half a second: shown on the tap, hidden by 0.55, shown again by 1.05 and
// hidden by 1.55.
TEST_F(FieldEditing, TheCaretBlinksOnTheClockAndShowsAgainWheneverItMoves) {
    EXPECT_FALSE(field->isCaretShown());
    ASSERT_TRUE(driver.tap(*field));
    EXPECT_TRUE(field->isCaretShown());
    driver.advance(0.55);
    EXPECT_FALSE(field->isCaretShown());
    driver.advance(0.5);
    EXPECT_TRUE(field->isCaretShown());
    driver.advance(0.5);
    EXPECT_FALSE(field->isCaretShown());
    // After the keystroke the caret must still show at 0.45 and be gone by 0.55, so the period
    // starts over from the keystroke.
    driver.type("a");  // typing shows it at once and starts the period over
    EXPECT_TRUE(field->isCaretShown());
    driver.advance(0.45);
    EXPECT_TRUE(field->isCaretShown());
    driver.advance(0.1);
    EXPECT_FALSE(field->isCaretShown());
    key(SDLK_LEFT);
    EXPECT_TRUE(field->isCaretShown());
    // Drawn and not drawn: the caret's column in the picture.
    const auto caretInk = [&] {
        const gl::Image image = ViewRenderer::renderToImage(*window, 1.0);
        const Point p = pointBefore(0);
        int blue = 0;
        for (int dx = 0; dx < 3; ++dx) {
            const auto px = image.pixel(static_cast<int>(p.x) + dx, static_cast<int>(p.y));
            blue += px[2] > 200 && px[0] < 100 ? 1 : 0;
        }
        return blue;
    };
    EXPECT_GT(caretInk(), 0);
    driver.advance(0.55);
    EXPECT_EQ(caretInk(), 0);
    field->resignFirstResponder();
    driver.advance(0.5);
    EXPECT_FALSE(field->isCaretShown()) << "no caret once editing ends";
}

TEST_F(FieldEditing, SelectionIsExtendedByShiftArrowsReplacedByTypingAndDeletedWhole) {
    ASSERT_TRUE(field->becomeFirstResponder());
    // Ranges count characters, not bytes: the two Chinese characters take one step each, so the
    // caret ends at 8.
    driver.type("hello 世界");
    EXPECT_EQ(field->selectedRange(), (TextRange{8, 0}));
    key(SDLK_LEFT, KMOD_LSHIFT);
    key(SDLK_LEFT, KMOD_LSHIFT);
    EXPECT_EQ(field->selectedRange(), (TextRange{6, 2}));
    EXPECT_FALSE(field->isCaretShown()) << "a range hides the caret";
    delegate.calls.clear();
    driver.type("you");
    EXPECT_EQ(field->text(), "hello you");
    EXPECT_EQ(delegate.calls.front(), "change 6,2 'y'");
    // Shift-Home from the end of "hello you" selects all nine characters.
    key(SDLK_HOME, KMOD_SHIFT);
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 9}));
    key(SDLK_RIGHT);  // collapses to the end of the range
    EXPECT_EQ(field->selectedRange(), (TextRange{9, 0}));
    field->setSelectedRange({1, 3});
    delegate.calls.clear();
    // Backspace over a selection removes the whole range and asks the delegate with an empty
    // replacement.
    driver.keyboard().backspace();
    EXPECT_EQ(field->text(), "ho you");
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"change 1,3 ''"}));
    EXPECT_TRUE(key(SDLK_a, KMOD_LCTRL));
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 6}));
    // A composition takes the selection's place; the commit is asked about its own range.
    driver.keyboard().compose("ni");
    EXPECT_EQ(field->text(), "ni");
    delegate.calls.clear();
    driver.keyboard().commit("你");
    EXPECT_EQ(field->text(), "你");
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"change 0,2 '你'"}));
    // Out-of-range selections are clamped, never past the text.
    field->setText("abc");
    // A length of SIZE_MAX is cut to what is left after location 2 of "abc". A location past the
    // end, even SIZE_MAX, collapses to {3, 0} without wrapping around.
    field->setSelectedRange({2, static_cast<std::size_t>(-1)});
    EXPECT_EQ(field->selectedRange(), (TextRange{2, 1}));
    field->setSelectedRange({99, 5});
    EXPECT_EQ(field->selectedRange(), (TextRange{3, 0}));
    field->setSelectedRange({static_cast<std::size_t>(-1), 5});
    EXPECT_EQ(field->selectedRange(), (TextRange{3, 0}));
}

TEST_F(FieldEditing, ATapPlacesTheCaretAndADoubleTapSelectsAWord) {
    field->setText("hello brave world");
    ASSERT_TRUE(driver.tap(*field));
    // The field holds 17 characters, so the first tap, which only starts editing, leaves the caret
    // at 17.
    EXPECT_EQ(field->caretPosition(), 17u) << "the first tap begins editing at the end";
    // A second of clock time between taps keeps them from counting as a double tap.
    driver.advance(1);
    // One point right of the boundary before index 8 still puts the caret at 8.
    ASSERT_TRUE(driver.tap(Point{pointBefore(8).x + 1, pointBefore(8).y}));
    EXPECT_EQ(field->selectedRange(), (TextRange{8, 0}));
    driver.advance(1);
    ASSERT_TRUE(driver.tap(pointBefore(0)));
    EXPECT_EQ(field->caretPosition(), 0u);
    ASSERT_TRUE(driver.tap(pointBefore(8)));
    EXPECT_EQ(field->selectedRange(), (TextRange{8, 0})) << "too far from the first tap for a double tap";
    driver.advance(1);
    ASSERT_TRUE(driver.tap(pointBefore(8)));
    ASSERT_TRUE(driver.tap(pointBefore(8)));
    // Two quick taps inside "brave" select that word: location 6, length 5.
    EXPECT_EQ(field->selectedRange(), (TextRange{6, 5})) << "brave";
    driver.type("bold");
    EXPECT_EQ(field->text(), "hello bold world");
    // In a secure field the words are hidden: a double tap selects everything.
    field->setSecureTextEntry(true);
    driver.advance(1);
    ASSERT_TRUE(driver.tap(*field));
    ASSERT_TRUE(driver.tap(*field));
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 16}));
}

TEST_F(FieldEditing, TheClearButtonShowsByItsModeAsksTheDelegateAndEmptiesTheField) {
    field->setText("someone@example.com");
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    EXPECT_FALSE(field->isClearButtonShown());
    const double fullWidth = field->textRect().size.width;
    ASSERT_TRUE(driver.tap(*field));
    ASSERT_TRUE(field->isClearButtonShown());
    // The 19-point button sits 6 points in from the field's right edge at x 215. It is centred in
    // the 40-point height at (40 - 19) / 2 = 10.5, in the field's own coordinates.
    EXPECT_EQ(field->clearButtonRect(), Rect(240 - 6 - 19, 10.5, 19, 19));
    EXPECT_LT(field->textRect().maxX(), field->clearButtonRect().minX()) << "the text keeps out of its way";
    EXPECT_LT(field->textRect().size.width, fullWidth);
    int changes = 0;
    field->addAction([&](Control&) { ++changes; }, EditingChanged);
    // The button's centre is converted out of field coordinates into the window point the driver
    // taps.
    const Point button =
        field->convertPoint(Point{field->clearButtonRect().midX(), field->clearButtonRect().midY()}, nullptr);
    // A refused clear leaves the text and sends no EditingChanged, so changes stays 0 until the
    // allowed clear.
    delegate.allowClear = false;
    ASSERT_TRUE(driver.tap(button));
    EXPECT_EQ(field->text(), "someone@example.com");
    delegate.allowClear = true;
    ASSERT_TRUE(driver.tap(button));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(field->isEditing());
    EXPECT_FALSE(field->isClearButtonShown()) << "nothing left to clear";
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"clear", "clear"}));

    // Always: a tap on it in a field not being edited empties it and begins editing.
    field->resignFirstResponder();
    field->setText("x");
    field->setClearButtonMode(TextFieldViewMode::Always);
    ASSERT_TRUE(field->isClearButtonShown());
    ASSERT_TRUE(driver.tap(button));
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(FieldEditing, SideViewsSitAtTheEdgesByTheirModesAndTheTextBetweenThem) {
    auto icon = std::make_shared<View>(Rect(0, 0, 30, 20));
    auto eye = std::make_shared<View>(Rect(0, 0, 36, 40));
    field->setLeftView(icon);
    field->setRightView(eye, TextFieldViewMode::UnlessEditing);
    driver.settle();
    // The 20-high icon is centred in the 40-point field at y 10; the 36-wide eye sits flush right
    // at 240 - 36 = 204.
    EXPECT_EQ(icon->frame(), Rect(0, 10, 30, 20));
    EXPECT_EQ(eye->frame(), Rect(204, 0, 36, 40));
    EXPECT_FALSE(eye->isHidden());
    // The text area runs between the views, from x 30 to 204, so it is 174 wide.
    EXPECT_EQ(field->textRect(), Rect(30, 0, 174, 40));
    ASSERT_TRUE(driver.tap(*field));
    EXPECT_TRUE(eye->isHidden()) << "unless editing";
    // Editing hides the eye, and the text area widens to 204.
    EXPECT_EQ(field->textRect(), Rect(30, 0, 204, 40));
    auto other = std::make_shared<View>(Rect(0, 0, 10, 10));
    field->setLeftView(other);
    EXPECT_EQ(icon->superview(), nullptr) << "a replaced side view leaves the field";
}

TEST_F(FieldEditing, ALongLineScrollsSoTheCaretStaysInTheField) {
    ASSERT_TRUE(driver.tap(*field));
    // Sixty w characters are far wider than the 240-point field. The scan below checks that the
    // caret is still drawn somewhere inside the field's row.
    driver.type(std::string(60, 'w'));
    const gl::Image image = ViewRenderer::renderToImage(*window, 1.0);
    // The caret is at the right end of the text area, inside the field.
    int caretColumns = 0;
    for (int x = static_cast<int>(field->frame().minX()); x < static_cast<int>(field->frame().maxX()); ++x) {
        const auto px = image.pixel(x, static_cast<int>(field->frame().midY()));
        caretColumns += px[2] > 200 && px[0] < 100 ? 1 : 0;
    }
    EXPECT_GE(caretColumns, 1);
    EXPECT_EQ(field->caretPosition(), 60u);
}

// A picture a person can look at: build/test-artifacts/ui-text-fields.png (a field with an icon,
// a selected word and the clear button, a secure field with its eye, a text view).
TEST_F(FieldEditing, ATallTextScrollsByADragAndAReadOnlyViewNeverEdits) {
    auto notes = std::make_shared<TextView>(Rect(10, 100, 200, 60));
    notes->setFont(text::Font::system(15));
    std::string lines;
    for (int i = 1; i <= 12; ++i) {
        lines += "line " + std::to_string(i) + "\n";
    }
    notes->setText(lines);
    notes->setEditable(false);
    window->addSubview(notes);
    driver.settle();
    const double most = notes->maxTextOffsetY();
    EXPECT_GT(most, 150);
    EXPECT_EQ(notes->textOffsetY(), 0);

    // Up by 40 points: the text follows the finger; a drag is no tap and begins no editing.
    ASSERT_TRUE(driver.drag({100, 150}, {100, 110}, 8));
    EXPECT_NEAR(notes->textOffsetY(), 40, 0.5);
    EXPECT_FALSE(notes->isEditing());
    // Far past the end it stops at the last line, and back past the start at the first.
    driver.drag({100, 150}, {100, -400}, 8);
    EXPECT_DOUBLE_EQ(notes->textOffsetY(), most);
    driver.drag({100, 110}, {100, 470}, 8);
    EXPECT_DOUBLE_EQ(notes->textOffsetY(), 0);
    // A tap neither: the view is read-only. Made editable, a tap begins editing.
    driver.tap(*notes);
    EXPECT_FALSE(notes->isEditing());
    notes->setEditable(true);
    driver.tap(*notes);
    EXPECT_TRUE(notes->isEditing());
    // Turning editing off while the view is editing ends the editing.
    notes->setEditable(false);
    EXPECT_FALSE(notes->isEditing());

    // A text that fits does not move.
    notes->setText("short");
    driver.drag({100, 150}, {100, 110}, 8);
    EXPECT_EQ(notes->textOffsetY(), 0);
}

TEST_F(FieldEditing, SampleFieldsPicture) {
    window->setBackgroundColor(Color::gray(0.95));
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setPlaceholder("请输入账号");
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    auto icon = std::make_shared<View>(Rect(0, 0, 30, 16));
    auto glyph = std::make_shared<View>(Rect(10, 0, 16, 16));
    glyph->setBackgroundColor(Color::systemBlue());
    glyph->setCornerRadius(8);
    icon->addSubview(glyph);
    field->setLeftView(icon);
    auto password = std::make_shared<TextField>(Rect(10, 60, 240, 40));
    password->setBorderStyle(TextBorderStyle::RoundedRect);
    password->setSecureTextEntry(true);
    password->setPlaceholder("请输入密码");
    auto eye = std::make_shared<View>(Rect(0, 0, 36, 20));
    auto eyeGlyph = std::make_shared<View>(Rect(8, 4, 20, 12));
    eyeGlyph->setBackgroundColor(Color::gray(0.6));
    eyeGlyph->setCornerRadius(6);
    eye->addSubview(eyeGlyph);
    password->setRightView(eye);
    window->addSubview(password);
    auto notes = std::make_shared<TextView>(Rect(10, 110, 240, 70));
    notes->setBackgroundColor(Color::white());
    notes->setText("one two three four five six seven eight nine ten");
    window->addSubview(notes);
    ASSERT_TRUE(driver.tap(*password));
    driver.type("secret");
    ASSERT_TRUE(driver.tap(*field));
    driver.type("player one");
    // Selects "one" in "player one", starting at character 7 with length 3.
    field->setSelectedRange({7, 3});
    driver.settle();

    // Writes the picture at scale 2 for a person to look at. The check below renders again at
    // scale 1 so the clear button's point maps straight to a pixel.
    ASSERT_TRUE(driver.writePng(testsupport::artifactPath("ui-text-fields.png"), 2.0));
    const gl::Image image = ViewRenderer::renderToImage(*window, 1.0);
    const Point clear =
        field->convertPoint(Point{field->clearButtonRect().midX(), field->clearButtonRect().midY()}, nullptr);
    // Five pixels left of the button's centre should be its grey disc: a red channel between 100
    // and 180.
    const auto disc = image.pixel(static_cast<int>(clear.x) - 5, static_cast<int>(clear.y));
    EXPECT_LT(disc[0], 180) << "the clear button's grey disc";
    EXPECT_GT(disc[0], 100);
}
