#pragma once

#include "platform_sdk/core/DVNavigationController.h"

// The navigation controller the payment centre runs in: the SDK's navigation look (its pages keep
// their back buttons) with black bar-button titles, and rotation as its top controller wants it.
class DVBaseNav : public DVNavigationController {
public:
    using DVNavigationController::DVNavigationController;

    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;
    int preferredInterfaceOrientationForPresentation() const override;

protected:
    void viewDidLoad() override;

private:
    void initView();
};
