#pragma once

#include <string>
#include <utility>
#include <vector>

#include "oskit/foundation/WallClock.h"
#include "oskit/ui/NavigationController.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/usercenter/DVSuTabBarVC.h"
#include "platform_sdk/usercenter/DVSuUserVC.h"
#include "platform_sdk/usercenter/DVSuWebVC.h"
#include "tests/platform_sdk/core/FloatingButtonFixture.h"

// The user centre as the floating button opens it, on a logged-in session ("alice"); what the
// login window's failure callback hears is kept.
class UserCentreTest : public FloatingButtonTest {
protected:
    void SetUp() override {
        FloatingButtonTest::SetUp();
        DVSuWebVC::registerInterfaces();
        QZNSdpNetTool::setSharedTool(&formTool);
        QZNHelperBtn::shared().setFailedBlock(
            [this](const std::string& message, const std::string& code) { failures.emplace_back(message, code); });
    }
    void TearDown() override {
        oskit::WallClock::reset();
        QZNSdpNetTool::setSharedTool(nullptr);
        FloatingButtonTest::TearDown();
    }

    DVSuTabBarVC* openUserCentre() {
        QZNHelperBtn::show();
        driver->tap(oskit::ui::Point{360, 75});
        driver->advance(1);
        const auto chain = driver->presentedChain();
        return chain.size() == 2 ? dynamic_cast<DVSuTabBarVC*>(chain[1]) : nullptr;
    }
    // Opens the user centre on the Mine page and waits for the page's first reply (the test scripts
    // "sdkhomexiao/index"); null when either does not come.
    DVSuUserVC* openMinePage() {
        DVSuTabBarVC* centre = openUserCentre();
        DVSuUserVC* mine = centre ? rootOf<DVSuUserVC>(*centre, DVSuTabBarVC::Mine) : nullptr;
        if (!mine || !pumpUntil([&] { return mine->dic().isDictionary(); })) {
            return nullptr;
        }
        settle();
        return mine;
    }
    // The root page of a tab's stack.
    template <typename Page>
    Page* rootOf(DVSuTabBarVC& centre, int tab) {
        auto* stack = dynamic_cast<oskit::ui::NavigationController*>(centre.viewControllers()[tab].get());
        return stack ? dynamic_cast<Page*>(stack->viewControllers().front().get()) : nullptr;
    }

    std::vector<std::pair<std::string, std::string>> failures;
    QZNSdpNetTool formTool{loop};
};
