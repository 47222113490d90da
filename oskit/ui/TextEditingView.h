#pragma once

#include <cstddef>
#include <string>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/text/Font.h"
#include "oskit/text/TextLayout.h"
#include "oskit/ui/Control.h"
#include "oskit/ui/Keyboard.h"

namespace oskit::ui {

// A range of UTF-16 units (NSRange), as text delegates count.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

// What text fields and text views share: the text with a caret or a selected range at character
// boundaries, the input method's marked text, editing as the first responder, secure entry and the
// placeholder. Like UIKit's, text() includes marked text while the input method composes;
// committing replaces it. While editing, the caret blinks on the window's run loop (shown again
// at once whenever it moves); a tap places it, a double tap selects a word, typing replaces the
// selection.
class TextEditingView : public Control, public TextInputClient {
public:
    using Control::Control;
    ~TextEditingView() override;

    // The caret's half period.
    static constexpr double kCaretBlinkInterval = 0.5;
    // Two taps this close in time select a word.
    static constexpr double kDoubleTapInterval = 0.35;

    std::string text() const override { return m_text; }
    void setText(std::string text);
    std::string markedText() const;
    TextRange markedRange() const;  // length 0 when nothing is marked
    // The caret (the moving end of the selection), in UTF-16 units.
    std::size_t caretPosition() const;
    // The selection in UTF-16 units (UITextInput's selectedTextRange); length 0 is the caret alone.
    TextRange selectedRange() const;
    // Clamped to the text and moved to character boundaries; ends any composition.
    void setSelectedRange(TextRange range);
    void selectAll();
    // Whether the caret is drawn now: editing, no range selected, and in the blink's shown half.
    bool isCaretShown() const;
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder);
    const Color& placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const Color& color);
    // Extra room between the lines of a multi-line text.
    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double spacing);
    const text::Font& font() const { return m_font; }
    void setFont(const text::Font& font);
    const Color& textColor() const { return m_color; }
    void setTextColor(const Color& color);
    text::TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(text::TextAlignment alignment);
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);
    bool isEditing() const { return m_editing; }
    // A view that edits in place of the keyboard (an emoji keyboard, say); null for the keyboard.
    std::shared_ptr<View> inputView() const override { return m_inputView; }
    void setInputView(std::shared_ptr<View> view) { m_inputView = std::move(view); }
    // Shows the input view now set (or the keyboard) while editing.
    void reloadInputViews();
    // The height the text (or one empty line) takes at the text area's width.
    double usedTextHeight() const;
    // Scrolls a multi-line text so that the caret's line is inside the view.
    void scrollCaretToVisible();

    // --- TextInputClient
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void setMarkedText(const std::string& text, int cursor) override;
    bool hasMarkedText() const override { return m_markedLength > 0; }
    // Arrows, home and end move the caret (with shift: extend the selection); ctrl/cmd-A selects all.
    bool keyPressed(std::int32_t keyCode, std::uint16_t modifiers) override;

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    // A multi-line text taller than the view scrolls by a vertical drag: how far its top is
    // scrolled up, and the most it can be (0 when the text fits).
    double textOffsetY() const;
    void setTextOffsetY(double offset);
    double maxTextOffsetY() const;
    void draw(cairo_t* cairo) override;
    // The text's area in the view's bounds (a text field leaves room for its side views).
    virtual Rect textRect() const;
    bool drawsContent() const override { return true; }

protected:
    // Delegate questions and notices, answered by the text field and the text view.
    virtual bool shouldBeginEditing() { return true; }
    virtual void didBeginEditing() {}
    virtual bool shouldEndEditing() { return true; }
    virtual void didEndEditing() {}
    virtual bool shouldChangeText(TextRange range, const std::string& replacement) { return true; }
    virtual void textDidChange() {}
    virtual bool multiline() const { return false; }

    bool willBecomeFirstResponder() override { return shouldBeginEditing(); }
    bool willResignFirstResponder() override { return shouldEndEditing(); }
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    // Commits marked text as it stands (the input method lost focus).
    void unmarkText();
    // Replaces the whole text as an edit (EditingChanged and the change notice, no delegate question).
    void replaceAllText(const std::string& text);

private:
    void replace(std::size_t byteStart, std::size_t byteLength, const std::string& with,
                 std::size_t caretInNew);
    TextRange utf16Range(std::size_t byteStart, std::size_t byteLength) const;
    std::size_t byteOffset(std::size_t utf16) const;
    std::string displayText() const;
    // Offsets between the text and what is shown (bullets for secure entry).
    std::size_t shownOffset(std::size_t byte) const;
    std::size_t textOffset(std::size_t shownByte) const;
    // `placeholder`: an empty text shows the placeholder (else one empty line is laid out).
    void placeLayout(text::TextLayout& layout, double& x, double& y, bool placeholder = true) const;
    std::size_t selectionStart() const { return std::min(m_anchor, m_caret); }
    std::size_t selectionEnd() const { return std::max(m_anchor, m_caret); }
    void moveCaret(std::size_t byte, bool extend);
    void tapAt(Point location, double timestamp);
    void changed();
    void restartBlink();
    void stopBlink();

    std::string m_text;
    std::size_t m_caret = 0;   // bytes
    std::size_t m_anchor = 0;  // the selection's fixed end, bytes; == m_caret without a range
    std::size_t m_markedStart = 0;
    std::size_t m_markedLength = 0;
    std::string m_placeholder;
    Color m_placeholderColor = Color::gray(0.7);
    double m_lineSpacing = 0;
    std::shared_ptr<View> m_inputView;
    text::Font m_font = text::Font::system(17);
    Color m_color = Color::black();
    text::TextAlignment m_alignment = text::TextAlignment::Left;
    bool m_secure = false;
    bool m_editing = false;
    LoopTimer m_blinkTimer;  // on the window's loop, which may end first
    bool m_caretOn = false;
    double m_lastTapTime = -1;
    Point m_lastTap;
    double m_textOffsetY = 0;
    // Where the finger of a touch that may become a scrolling drag was last, and whether it has.
    double m_dragY = 0;
    bool m_scrolling = false;
};

}  // namespace oskit::ui
