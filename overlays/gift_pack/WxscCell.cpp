/*
 * Builds an item card of the unlimited-recharge tab: a plate with the price label, and an animated
 * glow over the whole card. The glow shows only while the model's click is 1. Its frames are
 * decoded from the resource directory once and shared by every card.
 */
#include "overlays/gift_pack/WxscCell.h"

#include "oskit/app/AppPaths.h"
#include "oskit/foundation/Log.h"
#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/GiftCellViews.h"

using oskit::ui::Rect;

namespace {

// Decoded once and shared by every card; a missing or broken file leaves the glow empty.
oskit::ui::AnimatedImagePtr glowFrames() {
    // A function-local static, so the file is read on first use, and a failed read is logged once
    // and stays null.
    static const oskit::ui::AnimatedImagePtr frames = [] {
        std::string error;
        auto image =
            oskit::ui::AnimatedImage::fromFile(oskit::AppPaths::resourceDirectory() + "/guang.gif", &error);
        if (!image) {
            oskit::nsLogText("WxscCell: no glow: " + error);
        }
        return image;
    }();
    return frames;
}

}  // namespace

WxscCell::WxscCell(std::string reuseIdentifier) : CollectionViewCell(std::move(reuseIdentifier)) {
    // The card is half the screen less 45 wide: 375 points give 142.5.
    const double R = cardWidth(oskit::ui::Screen::main().size().width);
    m_bg = GiftCellViews::plate(Rect(0, 0, R, 150), "gm_store_wxsc_item_bg");
    m_price = GiftCellViews::label(Rect(0, 115, R, 10), oskit::text::Font::named("Helvetica-Bold", 14),
                                   oskit::ui::Color::black(), oskit::ui::TextAlignment::Center);
    m_bg->addSubview(m_price);
    m_glow = std::make_shared<oskit::ui::AnimatedImageView>();
    m_glow->setFrame(Rect(0, 0, R, 150));
    m_glow->setContentMode(oskit::ui::ContentMode::ScaleAspectFit);
    m_glow->setBackgroundColor(oskit::ui::Color::clear());
    m_glow->setOpaque(false);
    m_glow->setAnimatedImage(glowFrames());
    // Hidden at first, so a card shows no glow until a model with click 1 arrives.
    m_glow->setHidden(true);
    contentView().addSubview(m_bg);
    contentView().addSubview(m_glow);
}

void WxscCell::setMWxscModel(const WxscModel& model) {
    m_price->setText(std::to_string(model.price));
    const bool glows = model.click == 1;
    m_glow->setHidden(!glows);
    if (glows) {
        m_glow->startAnimating();
    } else {
        // Stopping matters for a reused card that glowed for an earlier model.
        m_glow->stopAnimating();
    }
}
