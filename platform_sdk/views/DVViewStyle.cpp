/*
 * Factories for the controls the login steps share. Each call builds a new label or button,
 * applies the header's colour constants and hands it to the caller, so no two screens hold the
 * same control.
 */
#include "platform_sdk/views/DVViewStyle.h"

#include "platform_sdk/core/UIButtonFillColor.h"
#include "platform_sdk/core/UIColorDVHex.h"

using namespace oskit::ui;
using oskit::text::Font;

namespace DVViewStyle {

std::shared_ptr<Label> titleLabel(const std::string& text) {
    auto label = std::make_shared<Label>();
    label->setText(text);
    label->setFont(Font::boldSystem(17));
    label->setTextColor(UIColorDVHex::colorWithHexString(kDarkText));
    label->setTextAlignment(TextAlignment::Center);
    return label;
}

std::shared_ptr<Label> tipLabel(const std::string& text) {
    auto label = std::make_shared<Label>();
    label->setText(text);
    label->setFont(Font::system(12));
    label->setTextColor(UIColorDVHex::colorWithHexString(kGreyText));
    // Zero lines lets the tip wrap over as many lines as its text needs.
    label->setNumberOfLines(0);
    return label;
}

std::shared_ptr<Button> filledButton(const std::string& title) {
    auto button = std::make_shared<Button>();
    button->setTitle(title);
    button->setTitleColor(Color::white());
    button->setFont(Font::system(15));
    // The accent fill is set through UIButtonFillColor for the Normal state, not as the view's own
    // background colour.
    UIButtonFillColor::setBackgroundColor(*button, UIColorDVHex::colorWithHexString(kAccent), Normal);
    button->setCornerRadius(20);
    // Clipping keeps the fill and the title inside the 20-point rounded corners.
    button->setClipsToBounds(true);
    return button;
}

std::shared_ptr<Button> outlinedButton(const std::string& title) {
    auto button = std::make_shared<Button>();
    button->setTitle(title);
    button->setTitleColor(UIColorDVHex::colorWithHexString(kGreyText));
    button->setFont(Font::system(15));
    button->setBorder(1, UIColorDVHex::colorWithHexString(kGreyText));
    button->setCornerRadius(20);
    button->setClipsToBounds(true);
    return button;
}

}  // namespace DVViewStyle
