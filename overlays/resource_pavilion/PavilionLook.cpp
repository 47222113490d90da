/*
 * Supplies the pavilion's shared styling: fixed colours, a bold font, and helpers that put bundle
 * pictures on panels, image views and buttons, using a plain colour whenever a picture cannot be
 * loaded. Picture names arrive with their .png extension, which imageNamed strips before asking
 * GiftBundle; picture and setButton both go through it.
 */
#include "overlays/resource_pavilion/PavilionLook.h"

#include <cstdint>

#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/View.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftCellViews.h"
#include "overlays/gift_pack/UIColorAddition.h"

namespace PavilionLook {

oskit::ui::Color brown() {
    return UIColorAddition::colorWithRed(132, 53, 21);
}

oskit::ui::Color crimson() {
    return UIColorAddition::colorWithRed(220, 20, 60);
}

void countBadge(oskit::ui::Label& count) {
    GiftCellViews::lightPlate(count);
    count.setTextAlignment(oskit::ui::TextAlignment::Center);
}

oskit::text::Font bold(double size) {
    return oskit::text::Font::named("Helvetica-Bold", size);
}

void panel(oskit::ui::View& view, const std::string& name) {
    // Stand-in colours by kind of panel, so that the screen reads without its artwork.
    struct Stand {
        const char* part;
        std::uint8_t r, g, b;
    };
    static constexpr Stand kStands[] = {
        {"_selected", 236, 170, 60},  {"_unselected", 150, 82, 38},    {"prop", 250, 232, 196},
        {"porp", 250, 232, 196},      {"line", 250, 214, 110},         {"zyg_left", 172, 98, 48},
        {"zyg_right", 222, 164, 104}, {"zztq_item_bg", 236, 196, 140},
    };
    oskit::ui::Color fallback = UIColorAddition::colorWithRed(196, 120, 62);
    // The first matching substring in table order wins, so the table's order decides overlaps.
    // Example: zyg_left_bg gets 172,98,48, while a name matching nothing keeps 196,120,62.
    for (const Stand& stand : kStands) {
        if (name.find(stand.part) != std::string::npos) {
            fallback = UIColorAddition::colorWithRed(stand.r, stand.g, stand.b);
            break;
        }
    }
    GiftBundle::setLayerPicture(view, name, fallback);
}

oskit::ui::ImagePtr imageNamed(const std::string& fileName) {
    const std::string suffix = ".png";
    // Only a name longer than .png with that exact lowercase ending is cut: a.png asks for a,
    // while a.PNG and .png pass through unchanged.
    const bool png = fileName.size() > suffix.size() &&
                     fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0;
    return GiftBundle::picture(png ? fileName.substr(0, fileName.size() - suffix.size()) : fileName);
}

void picture(oskit::ui::ImageView& view, const std::string& fileName, const oskit::ui::Color& fallback) {
    oskit::ui::ImagePtr image = imageNamed(fileName);
    // The colour is chosen before the image is moved into the view. A loaded picture gets a clear
    // background, so the fallback never shows through its transparent parts.
    view.setBackgroundColor(image ? oskit::ui::Color::clear() : fallback);
    view.setImage(std::move(image));
}

void setButton(oskit::ui::Button& button, const std::string& title, const std::string& background,
               const oskit::ui::Color& titleColor, bool touchable) {
    button.setTitle(title);
    oskit::ui::ImagePtr image = imageNamed(background);
    // There are three cases: a loaded picture gets clear, a missing normal background gets gray,
    // and any other missing picture gets the yellow plate.
    button.setBackgroundColor(image                           ? oskit::ui::Color::clear()
                              : background == kButtonBgNormal ? oskit::ui::Color::gray(0.75)
                                                              : UIColorAddition::colorWithRed(250, 214, 110));
    button.setBackgroundImage(std::move(image));
    button.setTitleColor(titleColor);
    // false leaves the button visible but not taking touches.
    button.setUserInteractionEnabled(touchable);
}

}  // namespace PavilionLook
