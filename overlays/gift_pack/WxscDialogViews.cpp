/*
 * Makes the small views of the unlimited-recharge dialogs: a tappable close mark from a bundle
 * picture, a brown bold title, and a buy-style button. Each tap handler is moved into the view's
 * own recognizer or action.
 */
#include "overlays/gift_pack/WxscDialogViews.h"

#include "oskit/ui/GestureRecognizer.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/GiftCellViews.h"

using oskit::ui::Rect;

namespace WxscDialogViews {

std::shared_ptr<oskit::ui::ImageView> closeMark(Rect frame, const std::string& name, std::function<void()> tap) {
    auto mark = std::make_shared<oskit::ui::ImageView>(GiftBundle::picture(name));
    mark->setFrame(frame);
    if (!mark->image()) {
        // Without the bundle's picture the mark is a plain disc, so the corner still shows it.
        mark->setBackgroundColor(GiftCellViews::brown());
        // Half the width makes the disc round when the frame is square.
        mark->setCornerRadius(frame.size.width / 2);
    }
    // The tap recognizer fires only if the image view takes touches.
    mark->setUserInteractionEnabled(true);
    mark->addGestureRecognizer(std::make_shared<oskit::ui::TapGestureRecognizer>(
        [tap = std::move(tap)](oskit::ui::GestureRecognizer&) { tap(); }));
    return mark;
}

std::shared_ptr<oskit::ui::Label> title(Rect frame, const std::string& text) {
    auto label = GiftCellViews::label(frame, oskit::text::Font::named("Helvetica-Bold", 14), GiftCellViews::brown(),
                                      oskit::ui::TextAlignment::Center);
    label->setText(text);
    return label;
}

std::shared_ptr<oskit::ui::Button> button(Rect frame, const std::string& text, std::function<void()> tap) {
    auto button = GiftCellViews::buyButton(frame, oskit::text::Font::named("Helvetica-Bold", 12));
    button->setTitle(text);
    // The handler runs on touch-up inside, so a drag that ends off the button does not trigger it.
    button->addAction([tap = std::move(tap)](oskit::ui::Control&) { tap(); }, oskit::ui::TouchUpInside);
    return button;
}

}  // namespace WxscDialogViews
