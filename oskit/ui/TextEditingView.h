#pragma once

#include <cstddef>
#include <string>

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

// What text fields and text views share: the text with a caret at a character boundary, the input
// method's marked text, editing as the first responder, secure entry and the placeholder. Like
// UIKit's, text() includes marked text while the input method composes; committing replaces it.
class TextEditingView : public Control, public TextInputClient {
public:
    using Control::Control;

    std::string text() const override { return m_text; }
    void setText(std::string text);
    std::string markedText() const;
    TextRange markedRange() const;  // length 0 when nothing is marked
    // The caret, in UTF-16 units.
    std::size_t caretPosition() const;
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder);
    const text::Font& font() const { return m_font; }
    void setFont(const text::Font& font);
    const Color& textColor() const { return m_color; }
    void setTextColor(const Color& color);
    text::TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(text::TextAlignment alignment);
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);
    bool isEditing() const { return m_editing; }

    // --- TextInputClient
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void setMarkedText(const std::string& text, int cursor) override;
    bool hasMarkedText() const override { return m_markedLength > 0; }
    bool keyPressed(std::int32_t keyCode) override;

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    void touchesEnded(const TouchList& touches) override;
    void draw(cairo_t* cairo) override;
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

private:
    void replace(std::size_t byteStart, std::size_t byteLength, const std::string& with,
                 std::size_t caretInNew);
    TextRange utf16Range(std::size_t byteStart, std::size_t byteLength) const;
    std::string displayText() const;
    void changed();

    std::string m_text;
    std::size_t m_caret = 0;  // bytes
    std::size_t m_markedStart = 0;
    std::size_t m_markedLength = 0;
    std::string m_placeholder;
    text::Font m_font = text::Font::system(17);
    Color m_color = Color::black();
    text::TextAlignment m_alignment = text::TextAlignment::Left;
    bool m_secure = false;
    bool m_editing = false;
};

}  // namespace oskit::ui
