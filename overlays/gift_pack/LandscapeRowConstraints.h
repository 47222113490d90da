#pragma once

namespace oskit::ui {
class View;
}
class GroupLandseCellTableViewCell;
class XglbLandesCell;

// The constraints the landscape shop puts on its rows when it configures them. A row keeps them
// for its life: they are added the first time only, so a reused row never piles up copies.
namespace LandscapeRowConstraints {

// A time-limited pack row in `table`: the title band 20 short of the table's width, the body
// under it as wide as the table, the title 8 below the band's top.
void constrainGroupRow(GroupLandseCellTableViewCell& row, oskit::ui::View& table);
// A purchase-limited pack row under the tab's title bar `titleBar`: the panel and its headline
// 10 inside the bar's left and 15 inside its right, the buy button 10 inside the panel's right
// and 50 below its top.
void constrainLimitedRow(XglbLandesCell& row, oskit::ui::View& titleBar);

}  // namespace LandscapeRowConstraints
