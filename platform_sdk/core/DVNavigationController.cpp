/*
 * Styles the SDK's navigation bar once its view loads and installs the back-swipe rule. Every
 * non-root push gets the SDK back button, whose taps reach backBtnClick through onBack and pop one
 * level.
 */
#include "platform_sdk/core/DVNavigationController.h"

#include "oskit/ui/Button.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"

using namespace oskit::ui;

void DVNavigationController::viewDidLoad() {
    NavigationController::viewDidLoad();
    NavigationBar& bar = navigationBar();
    bar.setTitleTextColor(Color::black());
    bar.setShadowImage(UIImageDVColor::imageWithColor(UIColorDVHex::colorWithHexString("#f0f0f0")));
    bar.setBarTintColor(Color::white());
    // The controller decides when the back swipe may begin.
    setInteractivePopShouldBegin([this] { return viewControllers().size() > 1 && !isTransitioning(); });
}

void DVNavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool) {
    // An empty stack means the pushed controller becomes the root, so it gets no back button; a
    // null controller is passed on undecorated.
    if (controller && !viewControllers().empty()) {
        addbackBtn(*controller);
        controller->setHidesBottomBarWhenPushed(true);
    }
    // The caller's animated flag is ignored, so every push slides.
    NavigationController::pushViewController(std::move(controller), true);
}

void DVNavigationController::addbackBtn(ViewController& controller) {
    // The 25-by-25 button targets this navigation controller, not the pushed one, so a tap pops
    // whatever is on top.
    auto button = std::make_shared<Button>(Rect(0, 0, 25, 25));
    button->setImage(UIImageDVColor::sdkImageNamed("DV_nav_back.png"));
    button->addTarget(this, &DVNavigationController::onBack, TouchUpInside);
    controller.navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(button));
}

void DVNavigationController::backBtnClick() {
    popViewController(true);
}
