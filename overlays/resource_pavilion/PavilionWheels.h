#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/View.h"
#include "oskit/ui/ViewController.h"
#include "overlays/resource_pavilion/TurntableDisc.h"
#include "overlays/resource_pavilion/TurntableSpin.h"

// The pavilion's two lucky-draw wheels as both forms run them: loading a wheel and showing its
// prizes, draws left, winners and (portrait super wheel) chest; the draw buttons with the form's
// check; the spin, and after it the draw of the wheel that was spun; the chest claim; the odds
// pop-up. A draw asks for as many draws as the wheel has left before it spins (the portrait super
// wheel once its count has come), and a draw or chest claim the server refuses shows the server's
// reason. The screen supplies its views and what a win, an alert and a toast look like. Replies
// and the spin's end reach this object only while it lives. Main thread only.
class PavilionWheels {
public:
    using Wheel = TurntableSpin::Wheel;
    enum class Form { Portrait, Landscape };

    static constexpr const char* kTooFewPortrait = "当前抽奖次数不足";
    static constexpr const char* kTooFewLandscape = "抽奖次数不足！";
    static constexpr const char* kChestNotFull = "宝箱能量未满";
    // How long a landscape toast shows the server's reason.
    static constexpr double kReasonSeconds = 2.0;

    // One wheel's views; the chest's are the portrait super wheel's only.
    struct Views {
        std::shared_ptr<oskit::ui::View> disc;
        std::shared_ptr<oskit::ui::View> background;  // its frame's height sizes the prizes
        std::shared_ptr<oskit::ui::Label> drawsLeft;
        std::shared_ptr<oskit::ui::Label> winners;
        std::shared_ptr<oskit::ui::View> chestFill;
        std::shared_ptr<oskit::ui::View> chestBadge;
        std::shared_ptr<oskit::ui::Label> chestCounts;
    };
    struct Hooks {
        // The goods a draw or the chest granted (the reward pop-up; the screen reloads its tab).
        std::function<void(const oskit::Value& goodslist)> won;
        std::function<void(const std::string& message)> alert;
        std::function<void(const std::string& message, double seconds)> toast;
    };

    PavilionWheels(Form form, Hooks hooks);
    ~PavilionWheels();
    PavilionWheels(const PavilionWheels&) = delete;
    PavilionWheels& operator=(const PavilionWheels&) = delete;

    void attach(Wheel wheel, Views views);

    // Requests the wheel's data; its reply fills the wheel.
    void load(Wheel wheel);
    void show(Wheel wheel, const oskit::Value& data);
    // A draw button: `payNum` 1 or 5.
    void tapDraw(Wheel wheel, std::int32_t payNum);
    // The chest: claims when full, else the toast.
    void tapChest();
    // The "?" mark: the wheel's prizes and odds over `from`'s window.
    void openOdds(Wheel wheel, oskit::ui::ViewController& from);

    const TurntableSpin& spin() const { return m_spin; }
    const std::vector<oskit::Value>& prizes(Wheel wheel) const { return state(wheel).prizes; }
    std::int32_t drawsLeft(Wheel wheel) const { return state(wheel).left; }
    std::int32_t activityId(Wheel wheel) const { return state(wheel).activity; }
    const TurntableDisc* disc(Wheel wheel) const { return state(wheel).disc ? &*state(wheel).disc : nullptr; }
    // The goods of the last draw or chest reply.
    const oskit::Value& zpDateArray() const { return m_won; }

private:
    struct State {
        Views views;
        std::optional<TurntableDisc> disc;
        std::vector<oskit::Value> prizes;
        std::int32_t left = 0;
        std::int32_t activity = 0;
        bool loaded = false;  // a reply has given the draws left
    };
    State& state(Wheel wheel) { return wheel == Wheel::Welfare ? m_welfare : m_super; }
    const State& state(Wheel wheel) const { return wheel == Wheel::Welfare ? m_welfare : m_super; }
    void draw(Wheel wheel, std::int32_t payNum);
    void granted(const oskit::Value& data);
    // Tells the player why nothing was granted: an alert in portrait, a toast in landscape.
    void tell(const std::string& message);
    // The server's refusal, told only while this object lives.
    std::function<void(const std::string&)> refusedWhileAlive();
    // A request's completion that runs only while this object lives.
    std::function<void(const oskit::Value&)> whileAlive(std::function<void(PavilionWheels&, const oskit::Value&)> then);

    Form m_form;
    Hooks m_hooks;
    TurntableSpin m_spin;
    State m_welfare;
    State m_super;
    oskit::Value m_won;
    std::shared_ptr<PavilionWheels*> m_self;
};
