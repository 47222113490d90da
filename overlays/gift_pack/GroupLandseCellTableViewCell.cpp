#include "overlays/gift_pack/GroupLandseCellTableViewCell.h"

#include "oskit/ui/LayoutConstraint.h"
#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftCellViews.h"

using oskit::ui::Rect;

GroupLandseCellTableViewCell::GroupLandseCellTableViewCell(std::string reuseIdentifier)
    : GroupCell(std::move(reuseIdentifier)) {
    const double W = oskit::ui::Screen::main().size().width;
    m_titleLayout = GiftCellViews::label(Rect(2, 0, W - 45, 25), oskit::text::Font::named("Helvetica-Bold", 14),
                                         GiftCellViews::brown(), oskit::ui::TextAlignment::Center);
    title_bg_View().addSubview(m_titleLayout);

    // Landscape slots are fixed 50-point squares, 70 points apart after the first.
    const double slotX[] = {0, 70, 130};
    for (int n = 1; n <= 3; ++n) {
        xslb_item_view(n).setFrame(Rect(slotX[n - 1], 1, 50, n == 1 ? 50 : 70));
        xslb_item_img(n).setFrame(Rect(0, 0, 50, 50));
        xslb_item_label(n).setFrame(Rect(0, 55, 50, 10));
    }

    oskit::ui::Button& button = xslb_item_button();
    button.setFont(oskit::text::Font::named("Helvetica-Bold", 12));
    button.makeConstraints([&](oskit::ui::ConstraintMaker& make) {
        make.size().equalTo(oskit::ui::Size{80, 40});
        make.top().equalTo(body_bg_View().topAnchor()).offset(20);
        make.right().equalTo(contentView().rightAnchor()).offset(-10);
    });
}

void GroupLandseCellTableViewCell::setModel(const GroupModel& model) {
    GroupCell::setModel(model);
    m_titleLayout->setText(GiftBundle::text(model.title));
}
