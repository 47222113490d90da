#include "overlays/gift_pack/GroupLandseCellTableViewCell.h"

#include "oskit/ui/LayoutConstraint.h"

using oskit::ui::Rect;

GroupLandseCellTableViewCell::GroupLandseCellTableViewCell(std::string reuseIdentifier)
    : GroupCell(std::move(reuseIdentifier)) {
    // Landscape slots are fixed 50-point squares, 70 points apart after the first.
    const double slotX[] = {0, 70, 130};
    for (int n = 1; n <= 3; ++n) {
        xslb_item_view(n).setFrame(Rect(slotX[n - 1], 1, 50, n == 1 ? 50 : 70));
        xslb_item_img(n).setFrame(Rect(0, 0, 50, 50));
        xslb_item_img_sub(n).setFrame(Rect(4, 4, 42, 42));
        xslb_item_label(n).setFrame(Rect(0, 55, 50, 10));
    }

    oskit::ui::Button& button = xslb_item_button();
    button.setFont(oskit::text::Font::named("Helvetica-Bold", 12));
    // The size is fixed: the price title is fitted to it before the first layout places the button.
    const oskit::ui::Size buttonSize{80, 40};
    button.setFrame(Rect(button.frame().origin, buttonSize));
    button.makeConstraints([&](oskit::ui::ConstraintMaker& make) {
        make.size().equalTo(buttonSize);
        make.top().equalTo(body_bg_View().topAnchor()).offset(20);
        make.right().equalTo(contentView().rightAnchor()).offset(-10);
    });
}
