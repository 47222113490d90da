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
    return {UIColorAddition::colorWithRed(132, 53, 21), {0.5, 0.97}, {0.5, 2.0}, kNamePlate};
}

TurntableDisc::Look TurntableDisc::landscapeSuper() {
    return {UIColorAddition::colorWithRed(132, 53, 21), {0.5, 1.02}, {0.5, 2.0}, kNamePlate};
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

    // The name reaches outward from the centre along its sector.
    const auto placeName = [&](oskit::ui::View& view) {
        view.setTransform(AffineTransform());
        view.setAnchorPoint({0.5, 0.5});
        view.setFrame(Rect(0, 200, M_PI * height / 8, 3 * height / 5 + 12));
        view.setAnchorPoint(m_look.labelAnchor);
        view.setCenter(centre);
        view.setTransform(turn);
    };
    oskit::ui::Label& label = *slot.label;
    placeName(label);
    label.setText(GiftBundle::text(prize["goods_name"]));
    label.setTextColor(m_look.text);
    label.setTextAlignment(oskit::ui::TextAlignment::Center);
    label.setFont(oskit::ui::Font::boldSystem(12));
    if (slot.plate) {
        // The plate takes the name's place and turn, and draws a pill of the text's size at its
        // middle, where the label draws the text.
        const oskit::ui::Size text = label.sizeThatFits({label.bounds().size.width, 0});
        oskit::ui::View& plate = *slot.plate;
        placeName(plate);
        plate.setContentMode(oskit::ui::ContentMode::Center);
        plate.setContents(text.width > 0 ? oskit::ui::Image::filled(
                                               {std::ceil(text.width) + 6, std::ceil(text.height) + 2},
                                               m_look.namePlate.r, m_look.namePlate.g, m_look.namePlate.b, 1)
                                         : nullptr);
    }

    // The icon hangs below its anchor, which sits on the centre.
    oskit::ui::ImageView& icon = *slot.icon;
    icon.setTransform(AffineTransform());
    icon.setAnchorPoint({0.5, 0.5});
    icon.setFrame(Rect(0, 0, 40, 40));
    icon.setCenter(centre);
    icon.setAnchorPoint(m_look.iconAnchor);
    icon.setTransform(turn);
    icon.setImage(nullptr);
    const oskit::Value& url = prize["icon"];
    if (url.isString() && !url.string().empty()) {
        oskit::ui::ImageLoader::shared().setImage(icon, url.string(), nullptr);
    }
}
