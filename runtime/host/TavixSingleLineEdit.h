#pragma once

#include "oskit/ui/TextField.h"
#include "runtime/host/TavixEditBox.h"

namespace tavix {

class TextInput;

// The one-line box edit (an input element): a borderless field over the element. Each change is held
// to the element's maximum length and reported as "notify" (1, text); return ends the edit.
class TavixSingleLineEdit final : public oskit::ui::TextField,
                                  public oskit::ui::TextFieldDelegate,
                                  public TavixEditBox {
public:
    explicit TavixSingleLineEdit(TextInput* textInput);

    oskit::ui::TextEditingView& editView() override { return *this; }
    // "password" hides the text; "tel" and the rest show it.
    void setInputType(const std::string& inputType) override;
    void startEdit(const EditStart& start) override;
    void updateBound(double, double) override {}
    void updateTextColor(const oskit::ui::Color& color) override { setTextColor(color); }
    void updateConfig() override {}

    int maxLength() const { return m_maxLength; }
    // The text input goes before its views do.
    void forgetTextInput() { m_textInput = nullptr; }

    bool textFieldShouldReturn(oskit::ui::TextField& field) override;

private:
    void textChanged(oskit::ui::Control&);

    TextInput* m_textInput;
    int m_maxLength = -1;
};

}  // namespace tavix
