#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform_sdk/usercenter/DVSuSegmentedVC.h"

// The user centre's "福利" tab: a strip of four titles over a paged area with one child page per
// title (welfare, activities, gift cards, server openings).
class DVSuWelfareVC : public DVSuSegmentedVC {
public:
    static constexpr std::array<const char*, 4> kTitles{"福利", "活动", "礼包", "开服"};

    // Registers the scenes of the storyboard "DVSuTabBarVC" built here: the welfare page, the
    // activities, the gift cards, the server list and the top-up.
    static void registerInterfaces();

    DVSuWelfareVC();

protected:
    std::vector<std::shared_ptr<oskit::ui::ViewController>> makeChildren() override;
    // 32 in from both sides.
    oskit::ui::Rect stripFrame(double width, double y) const override;
};
