#pragma once

#include <cstdint>
#include <map>
#include <memory>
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
// Each frame the layer is drawn with cairo only if the window changed since the last frame, and
// composited over the game with GL; views with GL content draw themselves first, under the layer. Touches go to the views first; those no view takes fall
// through to the application's touch handler. One host per application; it must go before the
// application does.
class WindowHost final : public FrameOverlay {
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
    void filterTouches(TouchEvent& event) override;
    bool takeKey(const KeyEvent& event) override;
    bool takeTextInput(const TextInputEvent& event) override;

private:
    void renderLayer(int pixelWidth, int pixelHeight);
    // The visible views with GL content, back to front.
    std::vector<GLContentView*> visibleGLContent() const;

    Application& m_app;
    std::shared_ptr<Window> m_window;
    std::unique_ptr<LayerCompositor> m_compositor;
    CairoSurfacePtr m_surface;
    std::uint64_t m_renderedChange = 0;
    std::uint64_t m_renders = 0;
    bool m_layerEmpty = true;
    Application::ObserverId m_resizeObserver = 0;
};

}  // namespace oskit::ui
