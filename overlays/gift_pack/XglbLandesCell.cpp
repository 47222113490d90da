#include "overlays/gift_pack/XglbLandesCell.h"

#include "oskit/ui/LayoutConstraint.h"

using oskit::ui::Rect;

XglbLandesCell::XglbLandesCell(std::string reuseIdentifier) : XglbCellTableViewCell(std::move(reuseIdentifier)) {
    const double width = bounds().size.width;
    backView().setFrame(Rect(0, 0, width, 130));
    // The strip spans the panel whatever width the panel is given later.
    oskit::ui::View& panel = backView();
    collectionView().makeConstraints([&](oskit::ui::ConstraintMaker& make) {
        make.left().equalTo(panel.leftAnchor());
        make.right().equalTo(panel.rightAnchor());
        make.top().equalTo(panel.topAnchor()).offset(40);
        make.height().equalTo(110);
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
