/*
 * Sets a button's background for one state to an image filled with a solid colour, which
 * UIImageDVColor makes.
 */
#include "platform_sdk/core/UIButtonFillColor.h"

#include "platform_sdk/core/UIImageDVColor.h"

void UIButtonFillColor::setBackgroundColor(oskit::ui::Button& button, const oskit::ui::Color& color,
                                           std::uint32_t state) {
    button.setBackgroundImage(imageWithColor(color), state);
}

oskit::ui::ImagePtr UIButtonFillColor::imageWithColor(const oskit::ui::Color& color) {
    return UIImageDVColor::imageWithColor(color);
}
