/*
 * Builds and fills one landscape activity item. The constructor makes a 90 by 90 plate inside the
 * content view, puts an icon, a title and a price on it, and places the three by constraints
 * relative to the plate, so they move with it. setZyglbmodel copies a group record into the labels
 * and hands the icon to the shared image loader. setSelected only swaps the plate's panel picture;
 * selection has no other visual effect.
 */
#include "overlays/resource_pavilion/ZyglandesLeftCell.h"

#include "oskit/ui/ImageLoader.h"
#include "oskit/ui/LayoutConstraint.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/UIColorAddition.h"
#include "overlays/resource_pavilion/PavilionLook.h"
#include "overlays/resource_pavilion/ZygLeftModel.h"

using oskit::ui::ConstraintMaker;

namespace {

// Panel picture names for the two selection states: the constructor starts with the unselected
// one, and setSelected chooses between them.
constexpr const char* kSelected = "gm_resource_button_selected";
constexpr const char* kZyglandesLeftCellUnselected = "gm_resource_button_unselected";

}  // namespace

ZyglandesLeftCell::ZyglandesLeftCell(std::string reuseIdentifier)
    : CollectionViewCell(std::move(reuseIdentifier)),
      m_bgView(std::make_shared<oskit::ui::View>()),
      m_icon(std::make_shared<oskit::ui::ImageView>()),
      m_titleLabel(std::make_shared<oskit::ui::Label>()),
      m_goodPric(std::make_shared<oskit::ui::Label>()) {
    // The plate starts unselected, so a new cell already looks like setSelected(false).
    PavilionLook::panel(*m_bgView, kZyglandesLeftCellUnselected);
    contentView().addSubview(m_bgView);
    m_bgView->addSubview(m_icon);
    m_titleLabel->setTextAlignment(oskit::ui::TextAlignment::Center);
    m_titleLabel->setTextColor(PavilionLook::brown());
    m_titleLabel->setFont(PavilionLook::bold(10));
    m_bgView->addSubview(m_titleLabel);
    m_goodPric->setTextAlignment(oskit::ui::TextAlignment::Center);
    m_goodPric->setTextColor(UIColorAddition::colorWithRed(255, 0, 0));
    m_goodPric->setFont(PavilionLook::bold(14));
    m_bgView->addSubview(m_goodPric);

    // Only the plate's size is constrained: it stays at the content view's origin.
    m_bgView->makeConstraints([](ConstraintMaker& make) { make.size().equalTo(oskit::ui::Size{90, 90}); });
    // The blocks below capture these locals by reference, so the references are valid only while
    // the constructor runs.
    oskit::ui::View& plate = *m_bgView;
    // The icon sits centred on the plate: 25 + 40 + 25 = 90, the plate's width.
    m_icon->makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(oskit::ui::Size{40, 40});
        make.top().equalTo(plate.topAnchor()).offset(10);
        make.left().equalTo(plate.leftAnchor()).offset(25);
    });
    oskit::ui::View& icon = *m_icon;
    // The title hangs 3 points below the icon and spans the plate's full width, so its centred
    // text is centred on the plate.
    m_titleLabel->makeConstraints([&](ConstraintMaker& make) {
        make.top().equalTo(icon.bottomAnchor()).offset(3);
        make.left().equalTo(plate.leftAnchor());
        make.right().equalTo(plate.rightAnchor());
    });
    // The price is pinned 3 points above the plate's bottom edge. The icon ends 50 points down, so
    // the title and the price share the lower part of the plate.
    m_goodPric->makeConstraints([&](ConstraintMaker& make) {
        make.bottom().equalTo(plate.bottomAnchor()).offset(-3);
        make.left().equalTo(plate.leftAnchor());
        make.right().equalTo(plate.rightAnchor());
    });
}

// Keeps a copy for zyglbmodel() and rewrites all three shown values: title, icon and price. A
// reused cell therefore shows nothing from its previous record. The icon load is given no
// completion.
void ZyglandesLeftCell::setZyglbmodel(const GroupModel& model) {
    m_model = model;
    m_titleLabel->setText(GiftBundle::text(model.title));
    oskit::ui::ImageLoader::shared().setImage(*m_icon, GiftBundle::text(model.logo), nullptr);
    // The portrait list's price form, so both forms show one price alike.
    m_goodPric->setText(ZygLeftModel::shownPrice(model.price) + "元");
}

// The base call runs first, so the cell's selection state is updated before the plate's picture
// follows it.
void ZyglandesLeftCell::setSelected(bool selected) {
    CollectionViewCell::setSelected(selected);
    PavilionLook::panel(*m_bgView, selected ? kSelected : kZyglandesLeftCellUnselected);
}
