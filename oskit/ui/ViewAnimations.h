#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/Animation.h"

namespace oskit::ui {

class View;
class Window;

// The animations running on one view, timed by a run loop's clock: the view's window's loop, or
// else the loop of the last window made (the views of a controller animate before they are shown).
// Each animation ends by a delayed block on that loop, so a virtual clock drives them in tests.
class ViewAnimations {
public:
    explicit ViewAnimations(View& view) : m_view(view) {}
    ~ViewAnimations();
    ViewAnimations(const ViewAnimations&) = delete;
    ViewAnimations& operator=(const ViewAnimations&) = delete;

    void add(const std::string& key, Animation animation, bool blocksInteraction);
    // Removes the animation under `key` and calls its completion with `finished`.
    void remove(const std::string& key, bool finished);
    void removeAll();
    const Animation* find(const std::string& key) const;
    std::vector<std::string> keys() const;
    bool empty() const { return m_running.empty(); }
    // The shown value of `property` when an animation holds it (the latest added wins).
    std::optional<AnimationValue> value(AnimatedProperty property) const;
    bool blocksInteraction() const;

    // Whether any view in `window`'s tree is animating (the screen is drawn again every frame then).
    static bool anyIn(const Window& window);
    // The loop new animations are timed by when their view is in no window.
    static void setFallbackLoop(RunLoop* loop);
    static RunLoop* fallbackLoop();

private:
    struct Running {
        std::string key;
        Animation animation;
        double addedAt = 0;
        RunLoop* loop = nullptr;
        std::weak_ptr<const void> loopAlive;  // the loop may go first (a test's loop, a closed window's)
        RunLoop::TimerId timer = 0;
        bool blocksInteraction = false;
        std::uint64_t serial = 0;  // tells a replaced entry's end timer from its successor's
        bool held = false;         // ended, kept to show its end value: nothing moves
    };
    // Keeps the view in the list of moving views while anything of it moves.
    void updateMoving();
    RunLoop& loop() const;
    // Cancels `r`'s end timer unless its loop is gone (and the timer with it).
    static void cancelTimer(Running& r);
    void finish(const std::string& key, std::uint64_t serial);

    View& m_view;
    std::vector<Running> m_running;
    std::uint64_t m_nextSerial = 1;
};

}  // namespace oskit::ui
