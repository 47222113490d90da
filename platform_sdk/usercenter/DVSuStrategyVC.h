#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform_sdk/usercenter/DVSuSegmentedVC.h"

// The user centre's "攻略" tab: the game's strategy articles and its players' reviews, each a page
// behind a two-title strip.
class DVSuStrategyVC : public DVSuSegmentedVC {
public:
    static constexpr std::array<const char*, 2> kTitles{"攻略", "评论"};
    static constexpr double kStripWidth = 240;

    DVSuStrategyVC();

protected:
    std::vector<std::shared_ptr<oskit::ui::ViewController>> makeChildren() override;
    // 240 wide, centred.
    oskit::ui::Rect stripFrame(double width, double y) const override;
};
