/*
 * Stacks the image above the title with edge insets built from the current image and title sizes,
 * kSpace points apart.
 */
#include "platform_sdk/core/QZNImageTitleBtn.h"

using namespace oskit::ui;

void QZNImageTitleBtn::awakeFromNib() {
    const ImagePtr picture = image(state());
    const Size imageSize = picture ? picture->size() : Size{};
    const Size title = titleSize();
    setTitleEdgeInsets(EdgeInsets{0, -imageSize.width, -(imageSize.height + kSpace), 0});
    setImageEdgeInsets(EdgeInsets{-(title.height + kSpace), 0, 0, -title.width});
}
