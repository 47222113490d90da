/*
 * Lays out a button's image and title relative to each other using edge insets built from the
 * current image size, the title size and half of `space`. For example, with an image 20×20, a
 * title 40×14 and a space of 6, h is 3. Style 0 then gives the image insets {-17, 0, 0, -40} and
 * the title insets {0, -20, -23, 0}.
 */
#include "platform_sdk/core/UIButtonDVImageTitleSpacing.h"

using namespace oskit::ui;

void UIButtonDVImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(Button& button, int style, double space) {
    const ImagePtr image = button.image(button.state());
    const Size imageSize = image ? image->size() : Size{};
    const Size title = button.titleSize();
    const double iw = imageSize.width, ih = imageSize.height, lw = title.width, lh = title.height,
                 h = space / 2;
    EdgeInsets imageInsets, titleInsets;  // top, left, bottom, right
    // Any other style keeps the default-constructed insets for both and applies them as they are.
    switch (style) {
        case 0:
            imageInsets = {-lh - h, 0, 0, -lw};
            titleInsets = {0, -iw, -ih - h, 0};
            break;
        case 1:
            imageInsets = {0, -h, 0, h};
            titleInsets = {0, h, 0, -h};
            break;
        case 2:
            imageInsets = {0, 0, -lh - h, -lw};
            titleInsets = {-ih - h, -iw, 0, 0};
            break;
        case 3:
            imageInsets = {0, lw + h, 0, -lw - h};
            titleInsets = {0, -iw - h, 0, iw + h};
            break;
        default:
            break;
    }
    button.setImageEdgeInsets(imageInsets);
    button.setTitleEdgeInsets(titleInsets);
}
