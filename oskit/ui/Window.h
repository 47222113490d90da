#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "oskit/app/HostWindow.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/Keyboard.h"
#include "oskit/ui/View.h"

namespace oskit::ui {

class ViewController;

// The top of a view tree (UIWindow): the screen in points, the root view controller, the first
// responder, the keyboard and touch delivery. Counts changes so that the screen is drawn again
// only when something changed. Works without an application (tests drive it on a run loop with a
// virtual clock); WindowHost connects it to one.
class Window final : public View {
public:
    Window(Size size, RunLoop& loop);
    ~Window() override;

    Window* asWindow() override { return this; }
    RunLoop& runLoop() const { return m_loop; }
    Keyboard& keyboard() { return m_keyboard; }

    // The window that takes the keyboard (the last made key), or null. When the key window is
    // hidden or goes, the front-most visible window becomes key.
    static Window* keyWindow();
    bool isKeyWindow() const { return keyWindow() == this; }
    void makeKeyWindow();
    // Key, shown, and in front of the windows of its level.
    void makeKeyAndVisible();
    // Every window, back to front: by level, then by when each was last brought forward
    // (UIApplication windows).
    static std::vector<Window*> windows();
    // The windows of one run loop (one application's screen), back to front.
    static std::vector<Window*> windowsOn(const RunLoop& loop);
    // Stacking level (UIWindowLevel): higher levels stay in front.
    static constexpr double kLevelNormal = 0;
    static constexpr double kLevelStatusBar = 1000;
    static constexpr double kLevelAlert = 2000;
    double windowLevel() const { return m_level; }
    void setWindowLevel(double level) { m_level = level; }
    void setHidden(bool hidden) override;

    // Resizes the window and its root and full-screen presented views (a rotation).
    void setSize(Size size);
    // The edges the device keeps for itself (a home indicator, a notch); none by default. Screens
    // that lay out for such devices read it.
    const EdgeInsets& safeAreaInsets() const { return m_safeAreaInsets; }
    void setSafeAreaInsets(const EdgeInsets& insets) { m_safeAreaInsets = insets; }

    // --- controllers
    ViewController* rootViewController() const { return m_root.get(); }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // The root's last presented controller (or the root), or null.
    ViewController* topViewController() const;

    // --- responders
    View* firstResponder() const { return m_firstResponder; }
    // Resigns the current first responder (it may refuse) and makes `view` (may be null) the new one.
    bool makeFirstResponder(View* view);

    // --- touches, in window points. Returns whether the view layer takes the touch: a touch that
    // begins over no view but the window itself is not taken (it falls through to what lies below
    // the view layer), and neither are its later phases.
    bool sendTouch(TouchPhase phase, std::int64_t id, Point location, double timestamp);
    // The wheel at `location` (window points): the view under it, or the nearest of its
    // superviews, that scrolls. Returns whether one did.
    bool sendWheel(Point location, double deltaX, double deltaY);

    // --- drawing
    void markChanged() { ++m_changes; }
    // Goes up with every change of any view in the tree.
    std::uint64_t changeCount() const { return m_changes; }
    // Whether anything in the tree would draw (a visible subview or a background).
    bool hasVisibleContent() const;
    // Whether a view of the tree is animating: the screen changes every frame.
    bool hasRunningAnimations() const;

private:
    struct ActiveTouch {
        ViewTouch touch;
        std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
        ViewPtr view;  // kept alive while the touch lasts
        bool cancelledInView = false;
    };
    void deliver(ActiveTouch& active, TouchPhase phase);

    RunLoop& m_loop;
    Keyboard m_keyboard;
    std::shared_ptr<ViewController> m_root;
    View* m_firstResponder = nullptr;
    std::map<std::int64_t, ActiveTouch> m_touches;
    std::uint64_t m_changes = 1;
    double m_level = kLevelNormal;
    EdgeInsets m_safeAreaInsets;
    std::uint64_t m_order = 0;  // when it was last brought forward
};

}  // namespace oskit::ui
