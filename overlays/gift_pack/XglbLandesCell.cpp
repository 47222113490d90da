#include "overlays/gift_pack/XglbLandesCell.h"

#include "oskit/ui/LayoutConstraint.h"

using oskit::ui::Rect;

XglbLandesCell::XglbLandesCell(std::string reuseIdentifier)
    : XglbCellTableViewCell(std::move(reuseIdentifier)) {
    const double width = bounds().size.width;
    backView().setFrame(Rect(0, 0, width, 130));
    // The headline's band spans the panel, the strip runs from the panel's left edge to the buy
    // button and the time left stands over the button, wherever the shop's constraints put the button: placed
    // from the screen's width, as on the portrait row, they would lie under the button or past the narrower
    // panel's edge.
    oskit::ui::View& panel = backView();
    oskit::ui::Button& pay = Btnpay();
    collectionView().makeConstraints([&](oskit::ui::ConstraintMaker& make) {
        make.left().equalTo(panel.leftAnchor());
        make.right().equalTo(pay.leftAnchor()).offset(-5);
        make.top().equalTo(panel.topAnchor()).offset(40);
        make.height().equalTo(110);
    });
    title_bg_View().makeConstraints([&](oskit::ui::ConstraintMaker& make) {
        make.left().equalTo(panel.leftAnchor());
        make.right().equalTo(panel.rightAnchor());
        make.top().equalTo(panel.topAnchor()).offset(7);
        make.height().equalTo(24);
    });
    end_time().setTextAlignment(oskit::ui::TextAlignment::Center);
    end_time().makeConstraints([&](oskit::ui::ConstraintMaker& make) {
        make.size().equalTo(oskit::ui::Size{100, 15});
        make.centerX().equalTo(pay.centerXAnchor());
        make.bottom().equalTo(pay.topAnchor()).offset(-2);
    });
}

void XglbLandesCell::layoutSubviews() {
    XglbCellTableViewCell::layoutSubviews();
    // A row is built before its table gives it a width: until the shop's constraints hold the
    // panel, it spans the row.
    if (backView().translatesAutoresizingMaskIntoConstraints()) {
        const Rect panel = backView().frame();
        backView().setFrame(Rect(panel.origin.x, panel.origin.y, bounds().size.width, panel.size.height));
    }
}
