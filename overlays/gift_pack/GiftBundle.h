#pragma once

#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Color.h"
#include "oskit/ui/Image.h"

namespace oskit::ui {
class View;
}

// The overlay's pictures and texts.
namespace GiftBundle {

// The application bundle's "NAME.png" (its "NAME@2x.png" when there is one); null when neither is there.
oskit::ui::ImagePtr picture(const std::string& name);
// Shows the bundle's "NAME.png" as the view's layer contents, clipped; a picture that is missing
// leaves `fallback` as the background, so the panel still shows.
void setLayerPicture(oskit::ui::View& view, const std::string& name, const oskit::ui::Color& fallback);
// A record field as the label shows it ("%@"); nothing for a missing or null value.
std::string text(const oskit::Value& value);

}  // namespace GiftBundle
