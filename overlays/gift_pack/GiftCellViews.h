#pragma once

#include <memory>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"

// The pieces the shop's cells are built from.
namespace GiftCellViews {

// The shop's brown text and the cyan of goods counts.
oskit::ui::Color brown();
oskit::ui::Color cyan();

// A one-line label in `font` and `color`.
std::shared_ptr<oskit::ui::Label> label(oskit::ui::Rect frame, const oskit::text::Font& font,
                                        const oskit::ui::Color& color,
                                        oskit::ui::TextAlignment alignment = oskit::ui::TextAlignment::Left);
// A goods count over the lower edge of an icon frame: bold 9, cyan, on its own dark badge.
std::shared_ptr<oskit::ui::Label> countLabel(oskit::ui::Rect frame);
// Shows `text` on the count badge `count`, sized to the text and held in the lower right corner of
// `plate` (the icon frame's rectangle in the badge's superview); an empty count shows no badge.
void setCount(oskit::ui::Label& count, const std::string& text, const oskit::ui::Rect& plate);
// A plate right under a label's text, for colours no panel behind them reads against: near black
// under pure red, khaki and cyan, white under crimson.
void darkPlate(oskit::ui::Label& label);
void lightPlate(oskit::ui::Label& label);
// A view whose layer shows the bundle picture `name`, clipped (a plain plate when it is missing).
std::shared_ptr<oskit::ui::View> plate(oskit::ui::Rect frame, const std::string& name);
// The brown-titled button on the shop's button picture.
std::shared_ptr<oskit::ui::Button> buyButton(oskit::ui::Rect frame, const oskit::text::Font& font);
// Titles a buy button with the price `amount` in yuan ("6.50元购买") in its font of `size` points,
// smaller where the title would otherwise run into the picture's rim, down to 10 points; a price
// too long for that reads as the amount alone ("30.00元", down to 8 points). The title keeps
// `kBuyTitleInset` clear on each side.
extern const double kBuyTitleInset;
void setBuyTitle(oskit::ui::Button& button, const std::string& amount, double size);
// Shows the picture at the record's icon URL, loaded off the main thread; until it comes (or when
// it never does) the view is empty.
void showIcon(oskit::ui::ImageView& view, const oskit::Value& url);

}  // namespace GiftCellViews
