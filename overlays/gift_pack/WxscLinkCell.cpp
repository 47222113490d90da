/*
 * Builds a reward-tier row, with a title and a claim button on a root view 20 points narrower than
 * the main screen, and reports taps to a delegate it holds weakly. setMdate writes the title,
 * keeps the tier's value, and picks the button's picture and whether it takes touches from the
 * click state. A touch-up-inside then runs addonlickBtnOnclick, which passes the kept value on.
 */
#include "overlays/gift_pack/WxscLinkCell.h"

#include "oskit/foundation/Log.h"
#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftCellViews.h"

using oskit::ui::Rect;

WxscLinkCell::WxscLinkCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    const double D = oskit::ui::Screen::main().size().width - 20;
    m_root = std::make_shared<oskit::ui::View>(Rect(0, 0, D, 40));
    m_title = GiftCellViews::label(Rect(0, 10, D / 2, 20), oskit::text::Font::named("Helvetica-Bold", 11),
                                   GiftCellViews::brown());
    m_claim = std::make_shared<oskit::ui::Button>(Rect(D - 150, 10, 80, 20));
    m_claim->setFont(oskit::text::Font::named("Helvetica-Bold", 12));
    m_claim->setTitleColor(GiftCellViews::brown());
    m_claim->addAction([this](oskit::ui::Control&) { addonlickBtnOnclick(); }, oskit::ui::TouchUpInside);
    m_root->addSubview(m_title);
    m_root->addSubview(m_claim);
    contentView().addSubview(m_root);
}

void WxscLinkCell::setMdate(const WxscAddLinkModel& model) {
    m_title->setText(GiftBundle::text(model.title));
    m_val = model.val;
    // Click 1 (kClaimed) and 2 (kNotEarned) each get their own picture and a button that ignores
    // touches; any other value, such as 0, shows the claimable picture.
    const char* picture = model.click == kClaimed     ? "gm_store_wxsc_ylq2"
                          : model.click == kNotEarned ? "gm_store_wxsc_wdc"
                                                      : "gm_store_wxsc_klq";
    m_claim->setBackgroundImage(GiftBundle::picture(picture));
    m_claim->setUserInteractionEnabled(model.click != kClaimed && model.click != kNotEarned);
}

void WxscLinkCell::addonlickBtnOnclick() {
    oskit::nsLogDebug("%i", m_val);
    // Once the delegate is gone, the tap is only logged.
    if (auto delegate = m_delegate.lock()) {
        delegate->wxscLinkCell(*this, static_cast<std::int64_t>(m_val));
    }
}
