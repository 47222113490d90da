#include "overlays/gift_pack/GiftCellViews.h"

#include <cmath>

#include "oskit/ui/ImageLoader.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/UIColorAddition.h"

using oskit::ui::Rect;

namespace GiftCellViews {

oskit::ui::Color brown() {
    return UIColorAddition::colorWithRed(132, 53, 21);
}

oskit::ui::Color cyan() {
    return UIColorAddition::colorWithRed(0, 255, 255);
}

std::shared_ptr<oskit::ui::Label> label(Rect frame, const oskit::text::Font& font,
                                        const oskit::ui::Color& color, oskit::ui::TextAlignment alignment) {
    auto view = std::make_shared<oskit::ui::Label>(frame);
    view->setFont(font);
    view->setTextColor(color);
    view->setTextAlignment(alignment);
    return view;
}

std::shared_ptr<oskit::ui::Label> countLabel(Rect frame) {
    auto count =
        label(frame, oskit::text::Font::named("Helvetica-Bold", 9), cyan(), oskit::ui::TextAlignment::Center);
    // The badge is the label's own: a count of any length sits on it, none leaves no empty badge.
    darkPlate(*count);
    return count;
}

void setCount(oskit::ui::Label& count, const std::string& text, const Rect& plate) {
    constexpr double kPadding = 3;  // either side of the text
    constexpr double kInset = 3;    // from the plate's edges, inside its border
    count.setText(text);
    const oskit::ui::Size size = count.sizeThatFits({0, 0});
    const double width = text.empty() ? 0 : std::ceil(size.width) + 2 * kPadding;
    const double height = std::ceil(size.height);
    count.setFrame(Rect(plate.maxX() - kInset - width, plate.maxY() - kInset - height, width, height));
}

void darkPlate(oskit::ui::Label& label) {
    label.setTextPlateColor(UIColorAddition::colorWithRed(26, 16, 10));
}

void lightPlate(oskit::ui::Label& label) {
    label.setTextPlateColor(oskit::ui::Color::white());
}

std::shared_ptr<oskit::ui::View> plate(Rect frame, const std::string& name) {
    auto view = std::make_shared<oskit::ui::View>(frame);
    GiftBundle::setLayerPicture(*view, name, UIColorAddition::colorWithRed(96, 62, 40));
    return view;
}

std::shared_ptr<oskit::ui::Button> buyButton(Rect frame, const oskit::text::Font& font) {
    auto button = std::make_shared<oskit::ui::Button>(frame);
    button->setTitle("购买");
    button->setFont(font);
    button->setTitleColor(brown());
    button->setBackgroundImage(GiftBundle::picture("gm_resource_button_bg"));
    return button;
}

const double kBuyTitleInset = 4;

namespace {

// Sets `title` in the largest size from `size` down to `smallest` at which it fits in `room`;
// false (at `smallest`) when none does.
bool fitTitle(oskit::ui::Button& button, const std::string& title, double size, double smallest,
              double room) {
    button.setTitle(title);
    oskit::text::Font font = button.font();
    font.size = size;
    button.setFont(font);
    while (font.size > smallest && button.titleSize().width > room) {
        font.size -= 0.5;
        button.setFont(font);
    }
    return button.titleSize().width <= room;
}

}  // namespace

void setBuyTitle(oskit::ui::Button& button, const std::string& amount, double size) {
    // The picture's rim and the curve of its ends at the text's height take kBuyTitleInset each side.
    const double room = button.bounds().size.width - 2 * kBuyTitleInset;
    // A button placed by constraints has no width before its first layout: nothing to fit yet.
    if (room <= 0) {
        fitTitle(button, amount + "元购买", size, size, room);
        return;
    }
    // The whole amount matters more than the word: a price too long for both at a size still read
    // keeps the amount alone.
    if (!fitTitle(button, amount + "元购买", size, 10, room)) {
        fitTitle(button, amount + "元", size, 8, room);
    }
}

void showIcon(oskit::ui::ImageView& view, const oskit::Value& url) {
    // A reused cell must not keep the last row's picture while this one loads (or never comes).
    view.setImage(nullptr);
    oskit::ui::ImageLoader::shared().setImage(view, GiftBundle::text(url), nullptr);
}

}  // namespace GiftCellViews
