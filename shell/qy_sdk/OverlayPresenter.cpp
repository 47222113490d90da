/*
 * Shows named overlay controllers modally over the game. The landscape or portrait name is chosen
 * from the screen's shape, and the controller comes from OverlayRegistry. present() gives it a
 * half-transparent background before presenting it with animation. The two entry points differ
 * only in their presenter: the resource pavilion uses the root controller directly, while the gift
 * bag first climbs to the top of the presented chain.
 */
#include "shell/qy_sdk/OverlayPresenter.h"

#include "oskit/foundation/Log.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Window.h"
#include "shell/qy_sdk/OverlayRegistry.h"

namespace OverlayPresenter {

namespace {

oskit::ui::ViewController* rootController() {
    oskit::ui::Window* window = oskit::ui::Window::keyWindow();
    // Null when there is no key window, a case present() logs.
    return window ? window->rootViewController() : nullptr;
}

std::shared_ptr<oskit::ui::ViewController> present(oskit::ui::ViewController* presenter, const char* name) {
    if (!presenter) {
        oskit::nsLog("OverlayPresenter: no window to present %s over", name);
        return nullptr;
    }
    std::shared_ptr<oskit::ui::ViewController> overlay = OverlayRegistry::shared().make(name);
    // The registry has already logged the missing name, so nothing more is logged here.
    if (!overlay) {
        return nullptr;
    }
    overlay->view().setBackgroundColor(oskit::ui::Color::gray(0, 0.5));
    // The game stays visible behind the half-transparent background.
    overlay->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
    if (!presenter->present(overlay, true)) {
        oskit::nsLog("OverlayPresenter: %s not shown, its presenter already shows a controller", name);
        return nullptr;
    }
    return overlay;
}

}  // namespace

bool isLandse() {
    const oskit::ui::Size size = oskit::ui::Screen::main().size();
    // A square screen counts as portrait; a screen 844 by 390 points gives landscape.
    return size.width > size.height;
}

std::shared_ptr<oskit::ui::ViewController> doResourcePavilion() {
    const bool landscape = isLandse();
    return present(rootController(), landscape ? OverlayNames::kResourcePavilionLandscape
                                                : OverlayNames::kResourcePavilionPortrait);
}

std::shared_ptr<oskit::ui::ViewController> doDiscountGiftBag() {
    const bool landscape = isLandse();
    oskit::nsLogDebug("%s", landscape ? "横屏" : "竖屏");
    oskit::ui::ViewController* presenter = rootController();
    while (presenter && presenter->presentedViewController()) {
        presenter = presenter->presentedViewController();
    }
    return present(presenter, landscape ? OverlayNames::kGiftPackLandscape : OverlayNames::kGiftPackPortrait);
}

}  // namespace OverlayPresenter
