#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "oskit/app/Application.h"
#include "oskit/ui/Image.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

class GLContentView;
class LayerCompositor;

// Puts a view toolkit window over an application's GL frame: the window has the application's
// size in points (and follows resizes), a pass-through root controller over the game, the
// window system's text input, and, when windowed, alerts of its own in place of message boxes.
// Other windows made on the application's run loop (login windows, notices) are drawn with it,
// back to front by level, and the front-most one under a finger takes the touch; keys go to the
// key window; the wheel scrolls what lies under the pointer in the front-most window that has a
// view there. The main screen takes the application's size and scale.
// Each frame the layer is drawn with cairo only if the window changed since the last frame, and
// composited over the game with GL; views with GL content draw themselves first, under the layer. Touches go
// to the views first; those no view takes fall through to the application's touch handler. One host per
// application; it must go before the application does.
class WindowHost final : public FrameOverlay {
    // (The state of the last drawn layer is kept per window.)
public:
    explicit WindowHost(Application& app);
    // The host of the application's view layer, or null when it has none.
    static WindowHost* of(Application* app);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    Window& window() const { return *m_window; }
    const std::shared_ptr<Window>& windowPtr() const { return m_window; }
    // How many times the layer was drawn with cairo (it is redrawn only after changes).
    std::uint64_t renderCount() const { return m_renders; }

    void drawOverlay(const FrameTick& tick) override;
    bool wantsFrame() override;
    bool drawsNothing() override;
    void filterTouches(TouchEvent& event) override;
    bool takeKey(const KeyEvent& event) override;
    bool takeTextInput(const TextInputEvent& event) override;
    bool takeWheel(const WheelEvent& event) override;

private:
    void renderLayer(int pixelWidth, int pixelHeight);
    // The visible views with GL content, back to front.
    std::vector<GLContentView*> visibleGLContent() const;
    // The visible windows of the application, back to front.
    std::vector<Window*> shownWindows() const;
    Window& keyTarget() const;

    Application& m_app;
    std::shared_ptr<Window> m_window;
    std::unique_ptr<LayerCompositor> m_compositor;
    CairoSurfacePtr m_surface;
    std::vector<std::pair<Window*, std::uint64_t>> m_rendered;  // what the layer shows
    std::map<std::int64_t, Window*> m_touchOwners;
    std::set<Window*> m_hooked;  // other windows whose keyboard reaches the window system
    std::uint64_t m_renders = 0;
    bool m_layerEmpty = true;
    Application::ObserverId m_resizeObserver = 0;
};

}  // namespace oskit::ui
