#include "overlays/resource_pavilion/TurntableDisc.h"

#include <algorithm>
#include <cmath>

#include "oskit/ui/ImageLoader.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/UIColorAddition.h"

using oskit::ui::AffineTransform;
using oskit::ui::Point;
using oskit::ui::Rect;

namespace {
const oskit::ui::Color kNamePlate = UIColorAddition::colorWithRed(255, 247, 228);
}  // namespace

TurntableDisc::Look TurntableDisc::portrait() {
    return {oskit::ui::Color::white(), {0.5, 1.0}, {0.5, 2.2}};
}

// The sectors are dark for the portrait's white names; the landscape's brown names sit on light
// plates.
TurntableDisc::Look TurntableDisc::landscapeWelfare() {
    return {UIColorAddition::colorWithRed(132, 53, 21), {0.5, 0.97}, {0.5, 2.0}, kNamePlate, 280};
}

TurntableDisc::Look TurntableDisc::landscapeSuper() {
    return {UIColorAddition::colorWithRed(132, 53, 21), {0.5, 1.02}, {0.5, 2.0}, kNamePlate, 250};
}

TurntableDisc::TurntableDisc(std::shared_ptr<oskit::ui::View> disc, Look look)
    : m_disc(std::move(disc)), m_look(look) {}

void TurntableDisc::fill(const std::vector<oskit::Value>& prizes, double height) {
    const std::size_t count = std::min(prizes.size(), kSlots);
    while (m_slots.size() < count) {
        m_slots.push_back({std::make_shared<oskit::ui::Label>(), std::make_shared<oskit::ui::ImageView>(),
                           m_look.namePlate.isClear() ? nullptr : std::make_shared<oskit::ui::View>()});
    }
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        if (i >= count) {
            slot.label->removeFromSuperview();
            slot.icon->removeFromSuperview();
            if (slot.plate) {
                slot.plate->removeFromSuperview();
            }
            continue;
        }
        place(slot, i, prizes[i], height);
        if (m_disc && slot.label->superview() != m_disc.get()) {
            if (slot.plate) {
                m_disc->addSubview(slot.plate);
            }
            m_disc->addSubview(slot.label);
            m_disc->addSubview(slot.icon);
        }
    }
    m_shown = count;
}

void TurntableDisc::place(Slot& slot, std::size_t i, const oskit::Value& prize, double height) {
    const AffineTransform turn = AffineTransform::rotation(static_cast<double>(i) * M_PI / 4);
    const Point centre{height / 2, height / 2};

    // The name reaches outward from the centre along its sector; its text sits at the middle of
    // that reach.
    const double nameLength = 3 * height / 5 + 12;
    const double textRadius = (m_look.labelAnchor.y - 0.5) * nameLength;
    oskit::ui::Label& label = *slot.label;
    label.setTransform(AffineTransform());
    label.setAnchorPoint({0.5, 0.5});
    label.setFrame(Rect(0, 200, M_PI * height / 8, nameLength));
    label.setAnchorPoint(m_look.labelAnchor);
    label.setCenter(centre);
    label.setTransform(turn);
    label.setText(GiftBundle::text(prize["goods_name"]));
    label.setTextColor(m_look.text);
    label.setTextAlignment(oskit::ui::TextAlignment::Center);
    label.setFont(oskit::ui::Font::boldSystem(12));
    if (slot.plate) {
        // The plate is a pill of the text's size under the text, turned with it: no bigger than
        // what it draws, so it stays inside the disc.
        const oskit::ui::Size text = label.sizeThatFits({label.bounds().size.width, 0});
        const double plateWidth = std::ceil(text.width) + 6;
        const double plateHeight = std::ceil(text.height) + 2;
        oskit::ui::View& plate = *slot.plate;
        plate.setTransform(AffineTransform());
        plate.setAnchorPoint({0.5, 0.5});
        plate.setFrame(Rect(0, 0, plateWidth, plateHeight));
        plate.setAnchorPoint({0.5, 0.5 + textRadius / plateHeight});
        plate.setCenter(centre);
        plate.setTransform(turn);
        plate.setHidden(text.width <= 0);
        plate.setBackgroundColor(m_look.namePlate);
        plate.setCornerRadius(plateHeight / 2);
    }

    // The icon hangs below its anchor, which sits on the centre; on a disc smaller than the one it
    // is drawn for it shrinks with the disc, or it would cover the name.
    constexpr double kIconSide = 40;
    const double iconSide = m_look.iconDiscHeight > 0 && height < m_look.iconDiscHeight
                                ? kIconSide * height / m_look.iconDiscHeight
                                : kIconSide;
    oskit::ui::ImageView& icon = *slot.icon;
    icon.setTransform(AffineTransform());
    icon.setAnchorPoint({0.5, 0.5});
    icon.setFrame(Rect(0, 0, iconSide, iconSide));
    icon.setCenter(centre);
    icon.setAnchorPoint(m_look.iconAnchor);
    icon.setTransform(turn);
    icon.setImage(nullptr);
    const oskit::Value& url = prize["icon"];
    if (url.isString() && !url.string().empty()) {
        oskit::ui::ImageLoader::shared().setImage(icon, url.string(), nullptr);
    }
}
