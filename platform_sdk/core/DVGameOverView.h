#pragma once

#include "oskit/ui/View.h"

#include <functional>
#include <memory>

#include "oskit/ui/Button.h"

// The anti-addiction cover: the day's online time is used up. It dims the whole screen, says why
// and takes every touch; nothing removes it in this run, so the game cannot be played on. Its one
// button ends the application, as closing the window does, so the player is not left stuck.
class DVGameOverView : public oskit::ui::View {
public:
    static constexpr const char* kTitle = "防沉迷提示";
    static constexpr const char* kMessage =
        "根据国家规定，未成年玩家每日在线时间受限。您今天的游戏时间已经到达上限。";
    static constexpr const char* kQuitTitle = "退出游戏";

    explicit DVGameOverView(oskit::ui::Rect frame);

    oskit::ui::Button& quitBtn() const { return *m_quitBtn; }
    // What the button does (default: the current application quits as when its window is closed).
    static void setQuit(std::function<void()> quit);

private:
    std::shared_ptr<oskit::ui::Button> m_quitBtn;
};
