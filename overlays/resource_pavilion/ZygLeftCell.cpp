/*
 * Builds one portrait activity row. The constructor lays an icon and two white bold lines on a
 * 92×95 plate, and setMdate fills them from a ZygLeftModel. setSelected swaps the plate's picture
 * between the selected and unselected button images.
 */
#include "overlays/resource_pavilion/ZygLeftCell.h"

#include "oskit/foundation/Log.h"
#include "oskit/ui/ImageLoader.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/resource_pavilion/PavilionLook.h"

using oskit::ui::Rect;

namespace {

constexpr const char* kZygLeftCellSelected = "port_gm_resource_button_selected";
constexpr const char* kUnselected = "port_gm_resource_button_unselected";

// Both text lines share this look and differ only in frame: the title sits at y 55 and the price
// at y 75, under the 40-point icon that ends at y 53.
std::shared_ptr<oskit::ui::Label> whiteLine(Rect frame) {
    auto label = std::make_shared<oskit::ui::Label>(frame);
    label->setTextAlignment(oskit::ui::TextAlignment::Center);
    label->setTextColor(oskit::ui::Color::white());
    label->setFont(PavilionLook::bold(12));
    return label;
}

}  // namespace

ZygLeftCell::ZygLeftCell(std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)),
      m_rootView(std::make_shared<oskit::ui::View>(Rect(3, 0, 92, 95))),
      m_iconImg(std::make_shared<oskit::ui::ImageView>()),
      m_titleLabel(whiteLine(Rect(0, 55, 92, 15))),
      m_priceLabel(whiteLine(Rect(0, 75, 92, 15))) {
    // The plate's picture is the only selection cue.
    setSelectionStyle(SelectionStyle::None);
    // A row starts with the unselected picture until setSelected changes it.
    PavilionLook::panel(*m_rootView, kUnselected);
    m_iconImg->setFrame(Rect(23, 13, 40, 40));
    m_rootView->setUserInteractionEnabled(true);
    m_rootView->addSubview(m_iconImg);
    m_rootView->addSubview(m_titleLabel);
    m_rootView->addSubview(m_priceLabel);
    contentView().addSubview(m_rootView);
}

std::string ZygLeftCell::priceText(const oskit::Value& price) {
    // Passes the price to ZygLeftModel so the row shows it exactly as both pavilion forms do, 6.5
    // reading 6.50.
    return ZygLeftModel::shownPrice(price);
}

void ZygLeftCell::setMdate(const ZygLeftModel& model) {
    m_model = model;
    const std::string title = GiftBundle::text(model.title);
    oskit::nsLogDebug("%s", title.c_str());
    oskit::ui::ImageLoader::shared().setImage(*m_iconImg, GiftBundle::text(model.logo), nullptr);
    m_titleLabel->setText(title);
    m_priceLabel->setText(priceText(model.price));
}

void ZygLeftCell::setSelected(bool selected, bool animated) {
    // The base call runs first, then the plate's picture follows the new state.
    TableViewCell::setSelected(selected, animated);
    PavilionLook::panel(*m_rootView, selected ? kZygLeftCellSelected : kUnselected);
}
