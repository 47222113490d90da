/*
 * Gives the segmented tab its title, its two strip titles, and its strategy and review pages in
 * that order, plus a strip 240 wide centred in the root view.
 */
#include "platform_sdk/usercenter/DVSuStrategyVC.h"

#include "platform_sdk/usercenter/DVPingVC.h"
#include "platform_sdk/usercenter/DVStrategyVC.h"

using namespace oskit::ui;

DVSuStrategyVC::DVSuStrategyVC() : DVSuSegmentedVC("攻略", {kTitles.begin(), kTitles.end()}) {}

std::vector<std::shared_ptr<ViewController>> DVSuStrategyVC::makeChildren() {
    return {std::make_shared<DVStrategyVC>(), std::make_shared<DVPingVC>()};
}

Rect DVSuStrategyVC::stripFrame(double width, double y) const {
    // A root view 375 wide gives x = 187.5 - 120 = 67.5.
    return Rect(width / 2 - kStripWidth / 2, y, kStripWidth, kStripHeight);
}
