/*
 * Adds layout constraints to landscape rows on the first configure only. Each function checks one
 * view for existing constraints and returns early if it has any. Repeated configuring therefore
 * adds nothing.
 */
#include "overlays/gift_pack/LandscapeRowConstraints.h"

#include "oskit/ui/LayoutConstraint.h"
#include "overlays/gift_pack/GroupLandseCellTableViewCell.h"
#include "overlays/gift_pack/XglbLandesCell.h"

using oskit::ui::ConstraintMaker;
using oskit::ui::Size;

namespace LandscapeRowConstraints {

void constrainGroupRow(GroupLandseCellTableViewCell& row, oskit::ui::View& table) {
    oskit::ui::View& band = row.title_bg_View();
    // Only the band is checked. The body and title get their constraints in the same call, so an
    // empty band means none of the three has them yet.
    if (!band.layoutConstraints().empty()) {
        return;
    }
    band.makeConstraints([&](ConstraintMaker& make) {
        make.width().equalTo(table.widthAnchor()).offset(-20);
        make.height().equalTo(25);
    });
    row.body_bg_View().makeConstraints([&](ConstraintMaker& make) {
        make.width().equalTo(table.widthAnchor());
        // The body starts at the band's bottom, so the band's 25-point height sets where the
        // 80-point body begins.
        make.top().equalTo(band.bottomAnchor());
        make.height().equalTo(80);
    });
    row.xslb_title_layout().makeConstraints([&](ConstraintMaker& make) {
        make.width().equalTo(table.widthAnchor());
        make.top().equalTo(band.topAnchor()).offset(8);
        make.height().equalTo(10);
    });
}

void constrainLimitedRow(XglbLandesCell& row, oskit::ui::View& titleBar) {
    oskit::ui::View& panel = row.backView();
    if (!panel.layoutConstraints().empty()) {
        return;
    }
    // The sizes yield to the edges, which give the panel and the headline the bar's width.
    panel.makeConstraints([&](ConstraintMaker& make) {
        // Example: for a 400-point bar, the panel runs from 10 to 385 and is 375 wide.
        make.size().equalTo(Size{5, 130});
        make.right().equalTo(titleBar.rightAnchor()).offset(-15);
        make.left().equalTo(titleBar.leftAnchor()).offset(10);
    });
    oskit::ui::View& headline = row.title_label();
    headline.makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{5, 10});
        // The headline is tied to its own superview's top, not to the panel, so it must already
        // have a superview when this runs.
        make.top().equalTo(headline.superview()->topAnchor()).offset(5);
        make.right().equalTo(titleBar.rightAnchor()).offset(-15);
        make.left().equalTo(titleBar.leftAnchor()).offset(10);
    });
    row.Btnpay().makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(Size{80, 35});
        // The button is placed against the panel, so it follows the panel's edges set above.
        make.right().equalTo(panel.rightAnchor()).offset(-10);
        make.top().equalTo(panel.topAnchor()).offset(50);
    });
}

}  // namespace LandscapeRowConstraints
