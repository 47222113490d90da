/*
 * Makes the show/hide button for password fields, titled 显示 normally and 隐藏 when selected. toggle
 * flips the button and the field's secure entry together.
 */
#include "platform_sdk/views/DVEyeButton.h"

#include "oskit/ui/Label.h"
#include "platform_sdk/core/UIColorDVHex.h"

using namespace oskit::ui;

namespace DVEyeButton {

std::shared_ptr<Button> make() {
    auto eye = std::make_shared<Button>(Rect(0, 0, 44, 40));
    eye->setTitle("显示");
    eye->setTitle("隐藏", Selected);
    eye->setTitleColor(UIColorDVHex::colorWithHexString("#999999"));
    eye->setTitleColor(UIColorDVHex::colorWithHexString("#6137E7"), Selected);
    eye->setFont(Font::system(13));
    return eye;
}

void toggle(Button& eye, TextField& field) {
    eye.setSelected(!eye.isSelected());
    // The state is read after the flip, so the first tap on a fresh button selects it and reveals
    // the text.
    field.setSecureTextEntry(!eye.isSelected());
}

}  // namespace DVEyeButton
