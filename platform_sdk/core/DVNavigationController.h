#pragma once

#include <memory>

#include "oskit/ui/Control.h"
#include "oskit/ui/NavigationController.h"

// The navigation controller of the SDK's windows: black titles on a white bar with a "#f0f0f0"
// hairline; every pushed controller but the root gets the SDK's back button and hides the bottom
// bar, and every push slides, whatever its animated flag says.
class DVNavigationController : public oskit::ui::NavigationController {
public:
    using NavigationController::NavigationController;

    void pushViewController(std::shared_ptr<oskit::ui::ViewController> controller, bool animated) override;
    void addbackBtn(oskit::ui::ViewController& controller);
    void backBtnClick();

protected:
    void viewDidLoad() override;

private:
    void onBack(oskit::ui::Control&) { backBtnClick(); }
};
