#pragma once

#include "oskit/ui/TextView.h"
#include "runtime/host/TavixEditBox.h"

namespace tavix {

class TextInput;

// The multi-line box edit (a textarea element): a text view over the element that reports every
// change, unlimited, as "notify" (1, text). Return inserts a line break.
class TavixMultiLineEdit final : public oskit::ui::TextView,
                                 public oskit::ui::TextViewDelegate,
                                 public TavixEditBox {
public:
    explicit TavixMultiLineEdit(TextInput* textInput);

    oskit::ui::TextEditingView& editView() override { return *this; }
    void setInputType(const std::string&) override {}
    void startEdit(const EditStart& start) override;
    // Top and height follow the element; left and width stay.
    void updateBound(double y, double height) override;
    void updateTextColor(const oskit::ui::Color& color) override { setTextColor(color); }
    void updateConfig() override {}

    void forgetTextInput() { m_textInput = nullptr; }

    void textViewDidChange(oskit::ui::TextView& view) override;

private:
    TextInput* m_textInput;
};

}  // namespace tavix
