/*
 * Builds the keyboard bar and keeps it on top of the keyboard. beginUpdateUI must run first,
 * because it makes the text view, the send button with its divider and the field, and show does
 * nothing without them. show swaps in the field or the view to match config.multiple, gives it the
 * keys and reports the keyboard's top once. Keyboard frame notifications, watched while the bar is
 * in a window, move the bar onto the keyboard. Edits, confirms and the end of editing become
 * wxnotify codes 2, 3 and 4.
 */
#include "runtime/host/TavixWXKeyboard.h"

#include <algorithm>
#include <cmath>

#include "oskit/text/TextLayout.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/Window.h"
#include "runtime/core/ComposedCharacters.h"
#include "runtime/core/Localization.h"
#include "runtime/host/TavixInputBoxIOS.h"
#include "runtime/host/TavixRTRootView.h"
#include "runtime/host/TextInput.h"
#include "runtime/host/TextLengthLimit.h"

namespace tavix {

namespace {

constexpr double kButtonWidth = 60;
constexpr double kDefaultEdge = 10;
constexpr int kDefaultMaxLine = 3;
// The text view's own margins around its text (the toolkit draws text 4 points in).
constexpr double kTextViewInsets = 8;

struct ConfirmLabel {
    const char* button;
    const char* returnKey;
};
// By confirm type: done, next, search, go, send.
constexpr ConfirmLabel kConfirmLabels[] = {
    {"Done", "done"}, {"Next", "next"}, {"Search", "search"}, {"Go", "go"}, {"Send", "send"}};

const ConfirmLabel& confirmLabel(int type) {
    // A confirm type outside 0 to Send, such as -1 or 9, gets Done's labels.
    return kConfirmLabels[type >= 0 && type <= TextInputConfig::Send ? type : TextInputConfig::Done];
}

// Text given by the script, cut to a maximum length above 0 (composed characters kept whole).
std::string cutTo(const std::string& text, int maxLength) {
    // A maximum of 0 or -1 leaves the text whole; 3 turns "abcd" into "abc".
    return maxLength > 0 ? truncateToComposedCharacters(text, static_cast<size_t>(maxLength)) : text;
}

}  // namespace

TavixWXKeyboard::TavixWXKeyboard() {
    setBorder(1, oskit::ui::Color::hex(0xA5A5A5));
}

TavixWXKeyboard::~TavixWXKeyboard() = default;

void TavixWXKeyboard::setTopOrBottomEdge(double edge) {
    // Only 0 is replaced; a negative edge is kept as given.
    m_topOrBottomEdge = edge == 0 ? kDefaultEdge : edge;
}

void TavixWXKeyboard::setMaxLine(int lines) {
    // Both 0 and negative counts become 3.
    m_maxLine = lines < 1 ? kDefaultMaxLine : lines;
}

oskit::ui::Size TavixWXKeyboard::screenSize() const {
    // Before the bar is in a window, the root view's current screen gives the size.
    if (oskit::ui::Window* w = window()) {
        return w->bounds().size;
    }
    const ScreenRect screen = TavixRTRootView::currentScreen().bounds;
    return {screen.width, screen.height};
}

double TavixWXKeyboard::fontLineHeight() const {
    return oskit::text::lineHeight(m_font);
}

void TavixWXKeyboard::beginUpdateUI(TextInput* textInput) {
    m_textInput = textInput;
    const oskit::ui::Size screen = screenSize();
    // A line height of 21.5 rounds to 22, so edges of 10 make the bar 42 tall at screen height
    // minus 42.
    const double line = std::ceil(fontLineHeight());
    const double h = line + 2 * m_topOrBottomEdge;
    setFrame({0, screen.height - h, screen.width, h});
    m_btnH = h;
    const double width = screen.width;

    // The view and the field share one frame; show keeps only one of them on the bar.
    m_textView = std::make_shared<oskit::ui::TextView>(
        oskit::ui::Rect(0, m_topOrBottomEdge, width - kButtonWidth, line));
    m_textView->setFont(m_font);
    m_textView->setDelegate(this);
    addSubview(m_textView);

    m_sendButton =
        std::make_shared<oskit::ui::Button>(oskit::ui::Rect(width - kButtonWidth, 0, kButtonWidth, m_btnH));
    m_sendButton->setTitle("");
    m_sendButton->setTitleColor(oskit::ui::Color::hex(0x3C3C3C));
    m_sendButton->setBackgroundColor(oskit::ui::Color::white());
    m_sendButton->setFont(oskit::text::Font::system(14));
    m_sendButton->addTarget(this, &TavixWXKeyboard::onButtonSend, oskit::ui::TouchUpInside);
    // The divider is 1 point wide at the button's left edge, inset 5 points top and bottom.
    // resizeTextView keeps it 10 points shorter than the bar.
    m_line = std::make_shared<oskit::ui::View>(oskit::ui::Rect(0, 5, 1, m_btnH - 10));
    m_line->setBackgroundColor(oskit::ui::Color::hex(0xC6C6C6));
    m_sendButton->addSubview(m_line);
    addSubview(m_sendButton);

    m_textField = std::make_shared<oskit::ui::TextField>(
        oskit::ui::Rect(0, m_topOrBottomEdge, width - kButtonWidth, line));
    m_textField->setFont(m_font);
    m_textField->setDelegate(this);
    m_textField->addTarget(this, &TavixWXKeyboard::fieldChanged, oskit::ui::EditingChanged);
    addSubview(m_textField);
}

void TavixWXKeyboard::show(const TextInputConfig& config) {
    // beginUpdateUI has not made the views yet.
    if (!m_textField) {
        return;
    }
    const oskit::ui::Size screen = screenSize();
    oskit::ui::Rect frame = this->frame();
    frame.origin.y = screen.height - frame.size.height;
    frame.size.width = screen.width;
    setFrame(frame);
    fitToWidth(screen.width);
    // Until a keyboard notification comes, the bar takes the screen's bottom as the keyboard's
    // top, and the resize steps place it there.
    m_keyboardY = screen.height;
    m_showEventSend = false;
    m_multiline = config.multiple;
    m_confirmHold = config.confirmHold;
    m_maxLength = config.maxLength;
    m_text = cutTo(config.defaultValue, m_maxLength);

    // Taking the field off the bar while it has the keys ends its editing. This flag keeps
    // textFieldDidEndEditing from reporting 4 and hiding the input.
    m_switching = true;
    const ConfirmLabel& label = confirmLabel(config.confirmType);
    if (m_multiline) {
        m_textField->removeFromSuperview();
        m_sendButton->setTitle(localizedString(label.button));
        m_textView->setText(m_text);
        addSubview(m_textView);
        addSubview(m_sendButton);
        resizeTextView();
    } else {
        m_sendButton->removeFromSuperview();
        m_textView->removeFromSuperview();
        m_textField->setText(m_text);
        // Only the one-line field uses the return key label.
        m_returnKey = label.returnKey;
        addSubview(m_textField);
        resizeTextField();
    }
    m_switching = false;
    if (m_multiline) {
        m_textView->becomeFirstResponder();
    } else {
        m_textField->becomeFirstResponder();
    }
    // No keyboard frame change came while the keys arrived: the keyboard's top is not known.
    if (!m_showEventSend) {
        m_showEventSend = true;
        if (m_textInput) {
            m_textInput->wxnotifyNumber(1, static_cast<int>(m_keyboardY));
        }
    }
}

void TavixWXKeyboard::fitToWidth(double width) {
    // The window may have changed size since the bar was made (a rotation).
    for (oskit::ui::View* input : {static_cast<oskit::ui::View*>(m_textField.get()),
                                   static_cast<oskit::ui::View*>(m_textView.get())}) {
        // On a 390-wide screen the inputs become 330 wide and the button moves to x 330.
        oskit::ui::Rect frame = input->frame();
        frame.size.width = width - kButtonWidth;
        input->setFrame(frame);
    }
    oskit::ui::Rect button = m_sendButton->frame();
    button.origin.x = width - kButtonWidth;
    m_sendButton->setFrame(button);
}

void TavixWXKeyboard::setText(const std::string& text) {
    m_text = cutTo(text, m_maxLength);
    if (m_multiline) {
        m_textView->setText(m_text);
        resizeTextView();
    } else if (m_textField) {
        m_textField->setText(m_text);
    }
}

void TavixWXKeyboard::removeFromScreen() {
    // Resigning below can reach hide, which calls back here; the flag stops the second pass.
    if (m_removing || !superview()) {
        return;
    }
    m_removing = true;
    // The field's end of editing reports completion and asks the text input to hide, which comes
    // back here and finds the bar already leaving.
    if (m_textField && m_textField->isFirstResponder()) {
        m_textField->resignFirstResponder();
    } else if (m_textView && m_textView->isFirstResponder()) {
        m_textView->resignFirstResponder();
    }
    removeFromSuperview();
    m_removing = false;
}

void TavixWXKeyboard::didMoveToWindow() {
    if (oskit::ui::Window* w = window()) {
        // Observation follows the window: joining one starts it, and leaving stops it.
        m_keyboard.start(
            *w,
            {oskit::ui::KeyboardNotification::WillChangeFrame,
             oskit::ui::KeyboardNotification::DidChangeFrame},
            [this](const oskit::ui::KeyboardFrameChange& change) { keyboardHandleNotify(change); });
    } else {
        m_keyboard.stop();
    }
}

void TavixWXKeyboard::keyboardHandleNotify(const oskit::ui::KeyboardFrameChange& change) {
    const oskit::ui::Size screen = screenSize();
    m_keyboardY = change.end.origin.y;
    // The first notification after a show reports the raw end y before the docking check. It is
    // reported even for a floating keyboard.
    if (!m_showEventSend) {
        m_showEventSend = true;
        if (m_textInput) {
            m_textInput->wxnotifyNumber(1, static_cast<int>(m_keyboardY));
        }
    }
    const KeyboardPlacement placement = KeyboardPlacement::of(change.end, screen);
    // A floating or off-screen keyboard leaves the bar at the screen's bottom.
    if (!(placement.onScreen && placement.docked)) {
        m_keyboardY = screen.height;
    }
    updateViewPosWithKeyboardY(m_keyboardY);
}

void TavixWXKeyboard::updateViewPosWithKeyboardY(double keyboardY) {
    oskit::ui::Rect frame = this->frame();
    // The min keeps a keyboard below the screen from pushing the bar off it: screen 844, bar 42,
    // keyboard y 900 gives bar y 802.
    frame.origin.y = std::min(keyboardY, screenSize().height) - frame.size.height;
    setFrame(frame);
}

void TavixWXKeyboard::resizeTextField() {
    oskit::ui::Rect field = m_textField->frame();
    // Unlike beginUpdateUI, this height is not rounded up.
    field.size.height = fontLineHeight();
    m_textField->setFrame(field);
    oskit::ui::Rect frame = this->frame();
    frame.size.height = field.size.height + 2 * m_topOrBottomEdge;
    frame.origin.y = m_keyboardY - frame.size.height;
    setFrame(frame);
}

void TavixWXKeyboard::resizeTextView() {
    oskit::text::TextLayout layout;
    layout.setFont(m_font);
    // The view's insets are taken off so that wrapping matches the drawn text width.
    layout.setWidth(m_textView->bounds().size.width - kTextViewInsets);
    layout.setLineBreak(oskit::text::LineBreak::WordWrap, 0);
    const std::string text = m_textView->text();
    // An empty view is measured as one space, so it stays one line tall.
    layout.setText(text.empty() ? std::string(" ") : text);
    const double content = layout.size().height + kTextViewInsets;
    // With a line height of 21.5 and 3 lines, the cap is ceil(64.5 + 8) = 73. Text that lays out
    // taller stays 73.
    const double h = std::min(content, std::ceil(fontLineHeight() * m_maxLine + kTextViewInsets));
    oskit::ui::Rect view = m_textView->frame();
    view.size.height = h;
    m_textView->setFrame(view);

    oskit::ui::Rect frame = this->frame();
    // The button and divider follow the bar's new height so the bar stays one block on the
    // keyboard.
    frame.size.height = std::ceil(h) + 2 * m_topOrBottomEdge;
    frame.origin.y = m_keyboardY - frame.size.height;
    setFrame(frame);
    oskit::ui::Rect button = m_sendButton->frame();
    button.size.height = frame.size.height;
    m_sendButton->setFrame(button);
    oskit::ui::Rect line = m_line->frame();
    line.size.height = frame.size.height - 10;
    m_line->setFrame(line);
}

void TavixWXKeyboard::fieldChanged(oskit::ui::Control&) {
    // limit() passes -1 when no maximum above 0 was set.
    const std::string text = limitTextLength(*m_textField, limit());
    if (m_textInput) {
        m_textInput->wxnotify(2, text);
    }
}

void TavixWXKeyboard::textViewDidChange(oskit::ui::TextView& view) {
    const std::string text = limitTextLength(view, limit());
    // m_text holds the last text seen, including text set by show or setText, so an unchanged text
    // sends no report.
    if (text != m_text) {
        if (m_textInput) {
            m_textInput->wxnotify(2, view.text());
        }
    }
    m_text = text;
    resizeTextView();
}

bool TavixWXKeyboard::textFieldShouldReturn(oskit::ui::TextField& field) {
    if (m_textInput) {
        m_textInput->wxnotify(3, field.text());
    }
    // Without confirmHold, letting go of the keys leads to textFieldDidEndEditing, which reports 4
    // and hides the input.
    if (!m_confirmHold) {
        field.resignFirstResponder();
    }
    return false;
}

void TavixWXKeyboard::textFieldDidEndEditing(oskit::ui::TextField& field) {
    // Lets no end of editing report while show swaps the views or after the text input is
    // forgotten.
    if (m_switching || !m_textInput) {
        return;
    }
    m_textInput->wxnotify(4, field.text());
    m_textInput->hide();
}

void TavixWXKeyboard::onButtonSend(oskit::ui::Control&) {
    const std::string text = m_textView->text();
    if (m_textInput) {
        m_textInput->wxnotify(3, text);
    }
    // With confirmHold only the confirm (3) is reported and the view keeps the keys.
    if (m_confirmHold) {
        return;
    }
    // Only this step reports 4 and hides for the multi-line view, since the view's end of editing
    // is not handled here.
    m_textView->resignFirstResponder();
    if (m_textInput) {
        m_textInput->wxnotify(4, text);
        m_textInput->hide();
    }
}

}  // namespace tavix
