#pragma once

#include <string>

#include "oskit/text/Font.h"
#include "oskit/ui/Color.h"
#include "oskit/ui/Image.h"

namespace oskit::ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace oskit::ui

// The pavilion's fonts, colours and pictures, in one place so that every screen and cell of it
// looks alike.
namespace PavilionLook {

oskit::ui::Color brown();
oskit::ui::Color crimson();
oskit::text::Font bold(double size);
// A goods count's light badge, under its crimson text: the goods pictures are dark.
void countBadge(oskit::ui::Label& count);

// A panel: the bundle's "NAME.png" stretched over the view, or a plain colour when the picture is
// not there, so a panel always shows.
void panel(oskit::ui::View& view, const std::string& name);
// A picture named with its extension ("gm_resource_button_bg.png"), from the bundle; null when
// missing.
oskit::ui::ImagePtr imageNamed(const std::string& fileName);
// An image view showing the bundle picture "NAME.png" (`fileName` with its extension), or a plain
// colour when the picture is not there.
void picture(oskit::ui::ImageView& view, const std::string& fileName, const oskit::ui::Color& fallback);
// The buy-or-claim button's looks: title, background picture, title colour and whether it takes
// touches. A missing picture leaves a plain plate so the title stays readable.
void setButton(oskit::ui::Button& button, const std::string& title, const std::string& background,
               const oskit::ui::Color& titleColor, bool touchable);

inline constexpr const char* kButtonBg = "gm_resource_button_bg.png";
inline constexpr const char* kButtonBgNormal = "gm_resource_button_bg_normal.png";

}  // namespace PavilionLook
