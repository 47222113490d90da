/*
 * Puts gift-shop dialogs on screen and takes the shop down. presentOverTop climbs from the key
 * window's root to the topmost controller not being dismissed, then presents over it. showGoods
 * fills a reward pop-up and presents it that way, and dismissFromRoot climbs the presenters to the
 * root and dismisses from there.
 */
#include "overlays/gift_pack/GiftShopDialogs.h"

#include "oskit/ui/Window.h"

namespace GiftShopDialogs {

void presentOverTop(const std::shared_ptr<oskit::ui::ViewController>& dialog) {
    oskit::ui::Window* window = oskit::ui::Window::keyWindow();
    oskit::ui::ViewController* top = window ? window->rootViewController() : nullptr;
    // A dialog on its way out would take the new one with it.
    while (top && top->presentedViewController() && !top->presentedViewController()->isBeingDismissed()) {
        top = top->presentedViewController();
    }
    if (!top) {
        return;
    }
    dialog->view().setBackgroundColor(oskit::ui::Color::gray(0, 0.5));
    dialog->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
    top->present(dialog, true);
}

void showGoods(const std::shared_ptr<RewardPopup>& popup, std::int32_t type, const oskit::Value& goods,
               std::weak_ptr<PopDialogDelegate> delegate) {
    if (type == 1) {
        popup->setItemdataArray(goods);
        popup->setType(1);
    }
    popup->setDelegate(std::move(delegate));
    presentOverTop(popup);
}

void dismissFromRoot(oskit::ui::ViewController& shop) {
    oskit::ui::ViewController* root = &shop;
    while (root->presentingViewController()) {
        root = root->presentingViewController();
    }
    // When the shop was presented by nothing, it is its own root and nothing is dismissed.
    if (root != &shop) {
        root->dismiss(true);
    }
}

}  // namespace GiftShopDialogs
