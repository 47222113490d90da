#pragma once

#include "oskit/ui/TextEditingView.h"

namespace oskit::ui {

class TextField;

// UITextFieldDelegate; every question is answered yes unless overridden.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool shouldChangeCharacters(TextField&, TextRange range, const std::string& replacement) {
        return true;
    }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
    virtual bool textFieldShouldClear(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, RoundedRect };

// When the clear button or a side view shows (UITextFieldViewMode).
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// A one-line text input (UITextField). Return asks the delegate, sends EditingDidEndOnExit, and
// ends editing when something listens for that event (as UIKit does). Side views (an icon on the
// left, an eye button on the right) and the clear button show as their modes say; the text keeps
// out of their way. A tap on the clear button asks the delegate, empties the field and begins
// editing.
class TextField : public TextEditingView {
public:
    explicit TextField(Rect frame = {});

    TextFieldDelegate* delegate() const { return m_delegate; }
    void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }
    void setBorderStyle(TextBorderStyle style);
    TextBorderStyle borderStyle() const { return m_border; }

    TextFieldViewMode clearButtonMode() const { return m_clearMode; }
    void setClearButtonMode(TextFieldViewMode mode);
    bool isClearButtonShown() const;
    // In the field's bounds: 19 points square, 6 from the right edge (left of a right view).
    Rect clearButtonRect() const;
    // Each side view keeps its own size and is centred vertically at its edge.
    View* leftView() const { return m_leftView.get(); }
    void setLeftView(ViewPtr view, TextFieldViewMode mode = TextFieldViewMode::Always);
    View* rightView() const { return m_rightView.get(); }
    void setRightView(ViewPtr view, TextFieldViewMode mode = TextFieldViewMode::Always);

    bool returnPressed() override;
    Rect textRect() const override;
    void layoutSubviews() override;
    void touchesEnded(const TouchList& touches) override;
    void draw(cairo_t* cairo) override;

protected:
    bool shouldBeginEditing() override {
        return !m_delegate || m_delegate->textFieldShouldBeginEditing(*this);
    }
    void didBeginEditing() override;
    bool shouldEndEditing() override { return !m_delegate || m_delegate->textFieldShouldEndEditing(*this); }
    void didEndEditing() override;
    void textDidChange() override { setNeedsLayout(); }
    bool shouldChangeText(TextRange range, const std::string& replacement) override {
        return !m_delegate || m_delegate->shouldChangeCharacters(*this, range, replacement);
    }

private:
    bool modeShows(TextFieldViewMode mode) const;
    void replaceSideView(ViewPtr& slot, ViewPtr view);
    bool sideShown(const ViewPtr& view, TextFieldViewMode mode) const { return view && modeShows(mode); }

    TextFieldDelegate* m_delegate = nullptr;
    TextBorderStyle m_border = TextBorderStyle::None;
    TextFieldViewMode m_clearMode = TextFieldViewMode::Never;
    ViewPtr m_leftView;
    TextFieldViewMode m_leftMode = TextFieldViewMode::Always;
    ViewPtr m_rightView;
    TextFieldViewMode m_rightMode = TextFieldViewMode::Always;
};

}  // namespace oskit::ui
