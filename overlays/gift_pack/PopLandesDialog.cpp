#include "overlays/gift_pack/PopLandesDialog.h"

#include "oskit/ui/LayoutConstraint.h"
#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/RewardTile.h"

using oskit::ui::ConstraintMaker;

void PopLandesDialog::addView() {
    const oskit::ui::Size screen = oskit::ui::Screen::main().size();
    oskit::ui::FlowLayout layout;
    layout.minimumLineSpacing = 3;
    layout.minimumInteritemSpacing = 3;
    layout.sectionInset = {3, 3, 3, 3};
    layout.itemSize = {PopzpLandesCell::kSide, PopzpLandesCell::kSide};
    buildViews(layout, {}, [] { return std::make_shared<PopzpLandesCell>(kCellIdentifier); });

    oskit::ui::View& panel = root_view();
    panel.makeConstraints([&](ConstraintMaker& make) {
        make.width().equalTo(screen.width / 2);
        make.height().equalTo(screen.height / 2 + screen.height / 4);
        make.left().equalTo(view().leftAnchor()).offset(screen.width / 4);
        make.top().equalTo(view().topAnchor()).offset(screen.height / 4 - screen.height / 8);
    });
    // The close mark sits inside the panel's top-right corner; the title spans the panel.
    root_back_img().makeConstraints([&](ConstraintMaker& make) {
        make.size().equalTo(oskit::ui::Size{40, 40});
        make.right().equalTo(panel.rightAnchor()).offset(-5);
        make.top().equalTo(panel.topAnchor()).offset(5);
    });
    root_title().makeConstraints([&](ConstraintMaker& make) {
        make.height().equalTo(15);
        make.width().equalTo(panel.widthAnchor());
        make.left().equalTo(panel.leftAnchor());
        make.top().equalTo(panel.topAnchor()).offset(10);
    });
    collectionView().makeConstraints([&](ConstraintMaker& make) {
        make.top().equalTo(root_title().topAnchor()).offset(35);
        make.left().equalTo(panel.leftAnchor()).offset(5);
        make.right().equalTo(panel.rightAnchor()).offset(-5);
        make.bottom().equalTo(panel.bottomAnchor()).offset(-30);
    });
}
