/*
 * Builds the controls the account forms share and tears forms down. field gives a 15-point
 * bordered input with a clear button while editing. mainButton gives a white-on-purple pill.
 * dismiss empties, unfocuses and removes a form.
 */
#include "platform_sdk/views/DVFormStyle.h"

#include "oskit/ui/Label.h"
#include "platform_sdk/core/UIButtonFillColor.h"
#include "platform_sdk/core/UIColorDVHex.h"

using namespace oskit::ui;

namespace DVFormStyle {

std::shared_ptr<TextField> field(const std::string& placeholder, const Rect& frame, bool secure,
                                 TextFieldDelegate* delegate) {
    auto field = std::make_shared<TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(secure);
    field->setFont(Font::system(15));
    field->setBorder(1, UIColorDVHex::colorWithHexString("#E5E5E5"));
    field->setCornerRadius(4);
    // The blank left view, as tall as the field, keeps the text and placeholder 10 points off the
    // border.
    field->setLeftView(std::make_shared<View>(Rect(0, 0, 10, frame.size.height)));
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field->setDelegate(delegate);
    return field;
}

std::shared_ptr<Button> mainButton(const std::string& title, const Rect& frame) {
    auto button = std::make_shared<Button>(frame);
    button->setTitle(title);
    button->setTitleColor(Color::white());
    button->setFont(Font::boldSystem(16));
    UIButtonFillColor::setBackgroundColor(*button, UIColorDVHex::colorWithHexString("#6137E7"), Normal);
    // A radius of half the height gives round ends: a 42-point-high button gets 21. Clipping keeps
    // the fill colour inside that shape.
    button->setCornerRadius(frame.size.height / 2);
    button->setClipsToBounds(true);
    return button;
}

void dismiss(oskit::ui::View& form, bool onCover, std::initializer_list<oskit::ui::TextField*> fields) {
    for (oskit::ui::TextField* field : fields) {
        // Each listed field is emptied even though the caller keeps the form, so a form shown
        // again starts blank.
        field->setText("");
    }
    form.endEditing();
    if (onCover) {
        // With onCover, the form's superview is taken to be the cover and is removed from its own
        // superview. The form is then removed from the cover.
        if (oskit::ui::View* cover = form.superview()) {
            cover->removeFromSuperview();
        }
    }
    form.removeFromSuperview();
}

}  // namespace DVFormStyle
