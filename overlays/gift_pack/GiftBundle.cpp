#include "overlays/gift_pack/GiftBundle.h"

#include "oskit/app/AppPaths.h"
#include "oskit/ui/View.h"

namespace GiftBundle {

oskit::ui::ImagePtr picture(const std::string& name) {
    // The double-density file first, as the platform picks it for a screen of two pixels a point.
    const std::string base = oskit::AppPaths::resourceDirectory() + "/" + name;
    oskit::ui::ImagePtr image = oskit::ui::Image::fromFile(base + "@2x.png");
    return image ? image : oskit::ui::Image::fromFile(base + ".png");
}

void setLayerPicture(oskit::ui::View& view, const std::string& name, const oskit::ui::Color& fallback) {
    oskit::ui::ImagePtr image = picture(name);
    if (image) {
        view.setContents(std::move(image));
    } else {
        view.setBackgroundColor(fallback);
    }
    view.setClipsToBounds(true);
}

std::string text(const oskit::Value& value) {
    return value.isAbsent() || value.isNull() ? std::string() : value.description();
}

}  // namespace GiftBundle
