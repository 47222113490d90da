#pragma once

#include "oskit/ui/View.h"

// The anti-addiction cover: the day's online time is used up. It dims the whole screen, says why,
// takes every touch and offers no way out; nothing removes it in this run.
class DVGameOverView : public oskit::ui::View {
public:
    static constexpr const char* kTitle = "防沉迷提示";
    static constexpr const char* kMessage =
        "根据国家规定，未成年玩家每日在线时间受限。您今天的游戏时间已经到达上限。";

    explicit DVGameOverView(oskit::ui::Rect frame);
};
