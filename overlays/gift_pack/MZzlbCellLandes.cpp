#include "overlays/gift_pack/MZzlbCellLandes.h"

#include "oskit/ui/LayoutConstraint.h"

using oskit::ui::Rect;

MZzlbCellLandes::MZzlbCellLandes(std::string reuseIdentifier) : ZzlbCell(std::move(reuseIdentifier)) {
    // The card has a size and no position: it sits at the cell's top-left corner.
    bg_View().setTranslatesAutoresizingMaskIntoConstraints(false);
    bg_View().makeConstraints([](oskit::ui::ConstraintMaker& make) {
        make.width().equalTo(kCardSide);
        make.height().equalTo(kCardSide);
    });
    Title_label().setFrame(Rect(0, 8, kCardSide, 15));
    Godsname_label().setFrame(Rect(0, 120, kCardSide, 15));
    img_bg_View().setFrame(Rect(45, 45, 60, 60));
}
