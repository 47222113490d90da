#include "oskit/ui/WindowHost.h"

#include <cairo.h>

#include <cmath>

#include "oskit/gl/Context.h"
#include "oskit/ui/GLContentView.h"
#include "oskit/ui/LayerCompositor.h"
#include "oskit/ui/PassThroughView.h"
#include "oskit/ui/ToolkitAlertPresenter.h"
#include "oskit/ui/ViewRenderer.h"

namespace oskit::ui {

WindowHost::WindowHost(Application& app) : m_app(app) {
    HostWindow& host = app.window();
    m_window = std::make_shared<Window>(Size{host.pointWidth(), host.pointHeight()}, app.runLoop());
    m_window->setRootViewController(std::make_shared<PassThroughViewController>());
    m_window->keyboard().setActivationHandler([&host](bool active) { host.setTextInputActive(active); });
    m_resizeObserver = app.addObserver(AppNotification::DidResize, [this] {
        const HostWindow& h = m_app.window();
        m_window->setSize({h.pointWidth(), h.pointHeight()});
    });
    if (!app.isHeadless()) {
        app.setAlertPresenter(std::make_unique<ToolkitAlertPresenter>(*m_window));
    }
    app.setOverlay(this);
}

WindowHost* WindowHost::of(Application* app) {
    return app ? dynamic_cast<WindowHost*>(app->overlay()) : nullptr;
}

WindowHost::~WindowHost() {
    if (m_app.overlay() == this) {
        m_app.setOverlay(nullptr);
    }
    m_app.removeObserver(m_resizeObserver);
    m_window->keyboard().setActivationHandler({});
    if (m_compositor) {
        gl::ContextScope scope(m_app.rootContext());
        m_compositor.reset();
    }
}

void WindowHost::renderLayer(int pixelWidth, int pixelHeight) {
    if (!m_surface || cairo_image_surface_get_width(m_surface.get()) != pixelWidth ||
        cairo_image_surface_get_height(m_surface.get()) != pixelHeight) {
        m_surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight));
    }
    CairoPtr cairo(cairo_create(m_surface.get()));
    cairo_set_operator(cairo.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cairo.get());
    cairo_set_operator(cairo.get(), CAIRO_OPERATOR_OVER);
    const double scale = m_app.window().scale();
    cairo_scale(cairo.get(), scale, scale);
    ViewRenderer::render(*m_window, cairo.get());
    cairo_surface_flush(m_surface.get());
    ++m_renders;
}

void WindowHost::drawOverlay(const FrameTick& tick) {
    const bool sizeChanged =
        m_surface && (cairo_image_surface_get_width(m_surface.get()) != tick.pixelWidth ||
                      cairo_image_surface_get_height(m_surface.get()) != tick.pixelHeight);
    if (m_window->changeCount() != m_renderedChange || sizeChanged || m_window->hasRunningAnimations()) {
        m_window->layoutIfNeeded();
        m_renderedChange = m_window->changeCount();
        m_layerEmpty = !m_window->hasVisibleContent();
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
    if (!m_layerEmpty && m_compositor) {
        m_compositor->draw();
    }
}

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

std::vector<GLContentView*> WindowHost::visibleGLContent() const {
    std::vector<GLContentView*> found;
    struct Walk {
        static void visit(View& view, std::vector<GLContentView*>& found) {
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
    Walk::visit(*m_window, found);
    return found;
}

void WindowHost::filterTouches(TouchEvent& event) {
    const double scale = m_app.window().scale();
    std::vector<Touch> rest;
    for (const Touch& touch : event.touches) {
        const Point location{touch.x / scale, touch.y / scale};
        if (!m_window->sendTouch(event.phase, touch.id, location, event.timestamp)) {
            rest.push_back(touch);
        }
    }
    event.touches = std::move(rest);
}

bool WindowHost::takeKey(const KeyEvent& event) {
    return m_window->keyboard().handleKey(event);
}

bool WindowHost::takeTextInput(const TextInputEvent& event) {
    return m_window->keyboard().handleTextInput(event);
}

}  // namespace oskit::ui
