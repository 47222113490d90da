/*
 * Connects the view toolkit to an Application as its frame overlay. The constructor makes the main
 * window at the host's size in points, links its keyboard to the host's text input, sizes the main
 * screen and follows resizes. Each frame drawOverlay compares every shown window's change count
 * with m_rendered and redraws the cairo layer only when they differ, the size changed or something
 * animates; GL content views then draw, and the uploaded layer is composited over them. Touches go
 * to the front-most window with a view there and stay with it until they end; keys go to the key
 * window; the wheel goes to the front-most window with a view under it.
 */
#include "oskit/ui/WindowHost.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "oskit/gl/Context.h"
#include "oskit/ui/GLContentView.h"
#include "oskit/ui/LayerCompositor.h"
#include "oskit/ui/PassThroughView.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/ToolkitAlertPresenter.h"
#include "oskit/ui/ViewRenderer.h"

namespace oskit::ui {

WindowHost::WindowHost(Application& app) : m_app(app) {
    HostWindow& host = app.window();
    m_window = std::make_shared<Window>(Size{host.pointWidth(), host.pointHeight()}, app.runLoop());
    m_window->setRootViewController(std::make_shared<PassThroughViewController>());
    // Captures the host by reference; the destructor clears this handler again.
    m_window->keyboard().setActivationHandler([&host](bool active) { host.setTextInputActive(active); });
    Screen::main().setSize({host.pointWidth(), host.pointHeight()});
    Screen::main().setScale(host.scale());
    // On a resize, the main window and every window exactly the old screen size take the new size;
    // smaller windows keep theirs.
    m_resizeObserver = app.addObserver(AppNotification::DidResize, [this] {
        const HostWindow& h = m_app.window();
        const Size old = Screen::main().size();
        const Size now{h.pointWidth(), h.pointHeight()};
        Screen::main().setSize(now);
        // Windows the size of the screen follow it (a rotation).
        for (Window* w : Window::windowsOn(m_app.runLoop())) {
            if (w == m_window.get() || w->bounds().size == old) {
                w->setSize(now);
            }
        }
    });
    // A headless application keeps its own alert presenter.
    if (!app.isHeadless()) {
        app.setAlertPresenter(std::make_unique<ToolkitAlertPresenter>(*m_window));
    }
    app.setOverlay(this);
}

WindowHost* WindowHost::of(Application* app) {
    // Null as well when the application's overlay is not a WindowHost.
    return app ? dynamic_cast<WindowHost*>(app->overlay()) : nullptr;
}

WindowHost::~WindowHost() {
    // Cleared only if this host is still the overlay.
    if (m_app.overlay() == this) {
        m_app.setOverlay(nullptr);
    }
    m_app.removeObserver(m_resizeObserver);
    m_window->keyboard().setActivationHandler({});
    if (m_compositor) {
        // The compositor is destroyed with the root GL context current, so its GL teardown runs in
        // that context.
        gl::ContextScope scope(m_app.rootContext());
        m_compositor.reset();
    }
}

void WindowHost::renderLayer(int pixelWidth, int pixelHeight) {
    // The surface is made again only when the pixel size changes.
    if (!m_surface || cairo_image_surface_get_width(m_surface.get()) != pixelWidth ||
        cairo_image_surface_get_height(m_surface.get()) != pixelHeight) {
        m_surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight));
    }
    CairoPtr cairo(cairo_create(m_surface.get()));
    // CLEAR wipes the previous frame to transparent, then OVER makes each window blend over the
    // ones behind it.
    cairo_set_operator(cairo.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cairo.get());
    cairo_set_operator(cairo.get(), CAIRO_OPERATOR_OVER);
    const double scale = m_app.window().scale();
    // Drawing is in points from here on: 375 × 667 points at scale 2 fill a 750 × 1334 pixel
    // surface.
    cairo_scale(cairo.get(), scale, scale);
    for (Window* w : shownWindows()) {
        cairo_save(cairo.get());
        const Rect frame = w->frame();
        // ViewRenderer::render does not apply a root's own placement, so each window's frame
        // origin is applied here.
        cairo_translate(cairo.get(), frame.origin.x, frame.origin.y);
        ViewRenderer::render(*w, cairo.get());
        cairo_restore(cairo.get());
    }
    // Flushed before the compositor reads the pixel data.
    cairo_surface_flush(m_surface.get());
    ++m_renders;
}

std::vector<Window*> WindowHost::shownWindows() const {
    std::vector<Window*> list = Window::windowsOn(m_app.runLoop());
    std::erase_if(list, [](const Window* w) { return w->isHidden(); });
    return list;
}

Window& WindowHost::keyTarget() const {
    // The key window counts only if it is shown on this application's loop; otherwise the main
    // window takes the keys.
    Window* key = Window::keyWindow();
    for (Window* w : shownWindows()) {
        if (w == key) {
            return *w;
        }
    }
    return *m_window;
}

void WindowHost::drawOverlay(const FrameTick& tick) {
    // Only an existing surface of another size counts; before the first draw there is nothing to
    // compare.
    const bool sizeChanged =
        m_surface && (cairo_image_surface_get_width(m_surface.get()) != tick.pixelWidth ||
                      cairo_image_surface_get_height(m_surface.get()) != tick.pixelHeight);
    const std::vector<Window*> windows = shownWindows();
    // Text fields of every window reach the window system's text input.
    std::erase_if(m_hooked,
                  [&](Window* w) { return std::find(windows.begin(), windows.end(), w) == windows.end(); });
    for (Window* w : windows) {
        if (w != m_window.get() && m_hooked.insert(w).second) {
            HostWindow& host = m_app.window();
            w->keyboard().setActivationHandler([&host](bool active) { host.setTextInputActive(active); });
        }
    }
    std::vector<std::pair<Window*, std::uint64_t>> state;
    bool animating = false;
    for (Window* w : windows) {
        state.emplace_back(w, w->changeCount());
        animating = animating || w->hasRunningAnimations();
    }
    // The pairs compare window identity, back-to-front order and change count at once, so a window
    // shown, hidden or reordered also forces a redraw.
    if (state != m_rendered || sizeChanged || animating) {
        m_layerEmpty = true;
        for (Window* w : windows) {
            // Layout runs before the visibility check and may itself raise change counts, which is
            // why m_rendered is taken after it rather than copied from state.
            w->layoutIfNeeded();
            m_layerEmpty = m_layerEmpty && !w->hasVisibleContent();
        }
        m_rendered.clear();
        for (Window* w : windows) {
            m_rendered.emplace_back(w, w->changeCount());
        }
        // An empty layer is neither drawn nor uploaded, and the compositor is skipped below.
        if (!m_layerEmpty) {
            renderLayer(tick.pixelWidth, tick.pixelHeight);
            if (!m_compositor) {
                m_compositor = std::make_unique<LayerCompositor>();
            }
            m_compositor->upload(cairo_image_surface_get_data(m_surface.get()), tick.pixelWidth,
                                 tick.pixelHeight, cairo_image_surface_get_stride(m_surface.get()));
        }
    }
    const double scale = m_app.window().scale();
    for (GLContentView* view : visibleGLContent()) {
        const Rect frame = view->frameInWindow();
        GLDrawArea area;
        // Each edge is rounded on its own so that neighbouring views meet on a shared pixel; y is
        // flipped for GL's bottom-up origin: frame y 10, height 20, scale 2, target 100 pixels
        // high gives top 20, height 40, y 40.
        area.x = static_cast<int>(std::lround(frame.minX() * scale));
        area.width = static_cast<int>(std::lround(frame.maxX() * scale)) - area.x;
        const int top = static_cast<int>(std::lround(frame.minY() * scale));
        area.height = static_cast<int>(std::lround(frame.maxY() * scale)) - top;
        area.y = tick.pixelHeight - top - area.height;
        area.targetWidth = tick.pixelWidth;
        area.targetHeight = tick.pixelHeight;
        if (area.width > 0 && area.height > 0) {
            view->drawGL(area);
        }
    }
    // The layer goes on top of the GL content drawn above.
    if (!m_layerEmpty && m_compositor) {
        m_compositor->draw(tick.pixelWidth, tick.pixelHeight);
    }
}

// A frame is asked for only when a GL content view with new content covers the whole main window.
bool WindowHost::wantsFrame() {
    const Rect screen = m_window->bounds();
    for (GLContentView* view : visibleGLContent()) {
        const Rect frame = view->frameInWindow();
        if (view->hasNewContent() && frame.minX() <= screen.minX() && frame.minY() <= screen.minY() &&
            frame.maxX() >= screen.maxX() && frame.maxY() >= screen.maxY()) {
            return true;
        }
    }
    return false;
}

// Nothing is drawn only when the last layer was empty, no GL content is visible, and the shown
// windows match m_rendered in order and change count with nothing animating.
bool WindowHost::drawsNothing() {
    // Known only from the last layer drawn: any change to the windows since then counts as drawing.
    if (!m_layerEmpty || !visibleGLContent().empty()) {
        return false;
    }
    const std::vector<Window*> windows = shownWindows();
    if (windows.size() != m_rendered.size()) {
        return false;
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i] != m_rendered[i].first || windows[i]->changeCount() != m_rendered[i].second ||
            windows[i]->hasRunningAnimations()) {
            return false;
        }
    }
    return true;
}

std::vector<GLContentView*> WindowHost::visibleGLContent() const {
    std::vector<GLContentView*> found;
    struct Walk {
        static void visit(View& view, std::vector<GLContentView*>& found) {
            // Here plain alpha is tested, not presentation alpha; a hidden or nearly transparent
            // view excludes its whole subtree.
            if (view.isHidden() || view.alpha() < 0.01) {
                return;
            }
            if (GLContentView* content = view.asGLContent()) {
                found.push_back(content);
            }
            for (const ViewPtr& subview : view.subviews()) {
                visit(*subview, found);
            }
        }
    };
    for (Window* w : shownWindows()) {
        Walk::visit(*w, found);
    }
    return found;
}

// Touch positions arrive in pixels and are divided by the scale into points, then converted into
// each window's coordinates.
void WindowHost::filterTouches(TouchEvent& event) {
    const double scale = m_app.window().scale();
    std::vector<Touch> rest;
    const std::vector<Window*> windows = shownWindows();
    for (const Touch& touch : event.touches) {
        const Point location{touch.x / scale, touch.y / scale};
        bool taken = false;
        if (event.phase == TouchPhase::Began) {
            // The front-most window that has a view there takes the touch and keeps it.
            for (auto it = windows.rbegin(); it != windows.rend() && !taken; ++it) {
                const Point local = (*it)->convertFromSuperview(location);
                if ((*it)->sendTouch(event.phase, touch.id, local, event.timestamp)) {
                    m_touchOwners[touch.id] = *it;
                    taken = true;
                }
            }
        } else if (auto owner = m_touchOwners.find(touch.id); owner != m_touchOwners.end()) {
            Window* w = owner->second;
            // A later phase goes only to the owning window, and only while it is still shown;
            // otherwise the touch falls through to the application.
            if (std::find(windows.begin(), windows.end(), w) != windows.end()) {
                taken =
                    w->sendTouch(event.phase, touch.id, w->convertFromSuperview(location), event.timestamp);
            }
            // The ownership ends with the touch even when the owner was not shown to receive it.
            if (event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled) {
                m_touchOwners.erase(touch.id);
            }
        }
        // Touches no window took stay in the event for the application's handler.
        if (!taken) {
            rest.push_back(touch);
        }
    }
    event.touches = std::move(rest);
}

bool WindowHost::takeKey(const KeyEvent& event) {
    return keyTarget().keyboard().handleKey(event);
}

bool WindowHost::takeTextInput(const TextInputEvent& event) {
    return keyTarget().keyboard().handleTextInput(event);
}

bool WindowHost::takeWheel(const WheelEvent& event) {
    const double scale = m_app.window().scale();
    const Point location{event.x / scale, event.y / scale};
    const std::vector<Window*> windows = shownWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Point local = (*it)->convertFromSuperview(location);
        View* hit = (*it)->hitTest(local);
        // The windows behind are never tried, even when this window's views do not scroll.
        if (hit && hit != *it) {
            // The front-most window with a view there owns the wheel, whether or not it scrolled.
            return (*it)->sendWheel(local, event.deltaX, event.deltaY);
        }
    }
    return false;
}

}  // namespace oskit::ui
