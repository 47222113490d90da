/*
 * Places the game's GL view inside a container that the screen adapter clips out of the root's
 * frame, and keeps both in step with the application window. The constructor reads the screen,
 * sizes the container and GL view from the clipped bounds, and routes the application's touches
 * and keys to the GL view. Window resizes come back through onOrientationChanged. Every layout
 * goes through runLayoutSubViews, which pushes a new container size to the GL view, the toolkit
 * container and the child views. The toolkit views are made lazily by view(). destroy undoes the
 * observer and handlers, and the destructor runs it again.
 */
#include "runtime/host/TavixRTRootView.h"

#include "oskit/app/Application.h"
#include "oskit/ui/PassThroughView.h"
#include "oskit/ui/WindowHost.h"
#include "runtime/host/FPSBoardIos.h"
#include "runtime/host/InputBoxImp.h"
#include "runtime/host/TavixEAGLView.h"
#include "runtime/host/iOSNativeContext.h"

namespace tavix {

namespace {

// Shared by every root view, since a desktop window gives neither; resetScreenSettings puts these
// defaults back.
SafeAreaInsets g_insets;
int g_landscape = OrientationLandscapeRight;

oskit::ui::Rect toViewRect(const ScreenRect& r) {
    return {r.x, r.y, r.width, r.height};
}

}  // namespace

ScreenInfo TavixRTRootView::currentScreen() {
    ScreenInfo screen;
    if (oskit::Application* app = oskit::Application::current()) {
        screen.bounds = {0, 0, static_cast<float>(app->window().pointWidth()),
                         static_cast<float>(app->window().pointHeight())};
    }
    // A square window counts as portrait; an 800x600 window reports the configured landscape
    // orientation instead.
    screen.orientation = screen.bounds.height >= screen.bounds.width ? OrientationPortrait : g_landscape;
    screen.insets = g_insets;
    return screen;
}

void TavixRTRootView::setSafeAreaInsets(const SafeAreaInsets& insets) {
    g_insets = insets;
}

void TavixRTRootView::setLandscapeOrientation(int orientation) {
    g_landscape = orientation;
}

void TavixRTRootView::resetScreenSettings() {
    g_insets = {};
    g_landscape = OrientationLandscapeRight;
}

// The adapter is built from the screen first, and its first update ignores notch mode, so the
// container starts at the safe part of the window.
TavixRTRootView::TavixRTRootView() : m_adapter(currentScreen()) {
    const ScreenInfo screen = currentScreen();
    m_frame = screen.bounds;
    m_adapter.update(false, screen);
    m_containerFrame = m_adapter.clip(screen.bounds);
    // Unmoved and current container start equal; the GL view gets the container's size and sits at
    // its window origin.
    m_containerCurrent = m_containerFrame;
    m_eglView =
        std::make_unique<TavixEAGLView>(ScreenRect{0, 0, m_containerFrame.width, m_containerFrame.height});
    m_eglView->setWindowOrigin(m_containerFrame.x, m_containerFrame.y);
    if (oskit::Application* app = oskit::Application::current()) {
        // The lambdas capture this; destroy, which the destructor runs, clears the observer and
        // both handlers so they cannot call into a dead view.
        m_resizeObserver =
            app->addObserver(oskit::AppNotification::DidResize, [this] { onOrientationChanged(); });
        // Touches and keys the views over the game do not take go to the game's view.
        app->setTouchHandler([this](const oskit::TouchEvent& event) {
            if (m_eglView) {
                m_eglView->handleTouches(event);
            }
        });
        app->setKeyHandler([this](const oskit::KeyEvent& event) {
            if (m_eglView) {
                m_eglView->handleKey(event);
            }
        });
        m_inputWired = true;
    }
}

TavixRTRootView::~TavixRTRootView() {
    destroy();
}

void TavixRTRootView::setFrame(const ScreenRect& frame) {
    // An equal frame does no work; a new one sets m_frameChanged so the next layout pass cannot
    // skip, even if the adapter sees nothing new.
    if (frame == m_frame) {
        return;
    }
    m_frameChanged = true;
    m_frame = frame;
    // Full screen only on an exact match with the window bounds; that decides whether resizes move
    // the frame and whether notch mode applies.
    m_fullScreen = m_frame == currentScreen().bounds;
    placeRootView();
}

void TavixRTRootView::layoutSubviews() {
    m_layoutSubviewsCalled = true;
    runLayoutSubViews(false);
}

void TavixRTRootView::onOrientationChanged() {
    // Only a full-screen root follows the window's new bounds; a smaller frame set by the host is
    // kept, but the layout is still forced.
    if (m_fullScreen) {
        m_frame = currentScreen().bounds;
        placeRootView();
    }
    runLayoutSubViews(true);
}

void TavixRTRootView::setNotch(bool notch) {
    if (notch != m_useNotch) {
        m_useNotch = notch;
        runLayoutSubViews(true);
    }
}

void TavixRTRootView::runLayoutSubViews(bool force) {
    // A view that does not cover the screen never cuts insets.
    const bool notch = m_fullScreen ? m_useNotch : true;
    // update reports whether the adapter's layout changed; with no change, no new frame and no
    // force the pass ends here.
    const bool changed = m_adapter.update(notch, currentScreen());
    if (!changed && !m_frameChanged && !force) {
        return;
    }
    m_frameChanged = false;
    // The root view is the window's root, so its bounds in window coordinates are its frame.
    ScreenRect f = m_adapter.clip(m_frame);
    f.x -= m_frame.x;
    f.y -= m_frame.y;
    if (!(f == m_containerFrame)) {
        m_containerFrame = f;
        // An edit laid over the old layout would no longer lie over its element.
        if (iOSNativeContext* context = m_eglView ? m_eglView->getCtx() : nullptr) {
            if (InputBoxImp* input = context->textInput()) {
                input->hide();
            }
        }
        // Resets m_containerCurrent, so a keyboard offset in force is dropped when the container
        // changes.
        setContainerFrame(f);
        for (const auto& child : m_views) {
            child->setFrame({0, 0, f.width, f.height});
        }
    }
    // Runs on every pass that gets past the early return, even when the container itself kept its
    // size.
    placeConsoleView();
}

void TavixRTRootView::setContainerFrame(const ScreenRect& frame) {
    m_containerCurrent = frame;
    placeContainerView();
    if (!m_eglView) {
        return;
    }
    // The GL view's window origin is the root's origin plus the container's offset within it.
    m_eglView->setWindowOrigin(m_frame.x + frame.x, m_frame.y + frame.y);
    m_eglView->setFrame(ScreenRect{0, 0, frame.width, frame.height});
}

const std::shared_ptr<oskit::ui::View>& TavixRTRootView::view() {
    // The frames were set before these views existed, so both placements run right after they are
    // made.
    if (!m_view) {
        // Touches on their empty parts reach the game below.
        m_view = std::make_shared<oskit::ui::PassThroughView>();
        m_containerView = std::make_shared<oskit::ui::PassThroughView>();
        m_view->addSubview(m_containerView);
        placeRootView();
        placeContainerView();
    }
    return m_view;
}

const std::shared_ptr<oskit::ui::View>& TavixRTRootView::containerView() {
    view();
    // Inserted only while the root has no parent; if the application has no window host it stays
    // detached and the next call tries again.
    if (!m_view->superview()) {
        oskit::Application* app = oskit::Application::current();
        if (auto* layer = oskit::ui::WindowHost::of(app)) {
            // Under the root controller's view, so presented controllers cover it.
            layer->window().insertSubview(m_view, 0);
        }
    }
    return m_containerView;
}

void TavixRTRootView::placeRootView() {
    if (m_view) {
        m_view->setFrame(toViewRect(m_frame));
    }
}

void TavixRTRootView::placeContainerView() {
    if (m_containerView) {
        m_containerView->setFrame(toViewRect(m_containerCurrent));
    }
}

void TavixRTRootView::addChildView(std::shared_ptr<oskit::ui::View> child) {
    if (!child) {
        return;
    }
    // Sized now, and resized on later layouts through m_views.
    child->setFrame({0, 0, m_containerFrame.width, m_containerFrame.height});
    m_views.push_back(child);
    containerView()->addSubview(std::move(child));
}

void TavixRTRootView::setFPSBoardEnable(bool enabled) {
    // Off changes nothing: a board stays until the player is destroyed.
    if (enabled) {
        m_fpsBoard = true;
        FPSBoardIos::initWithEnabled(true, containerView());
    }
}

void TavixRTRootView::offsetForKeyBoard(bool visible, float y) {
    // Against where the container lies when not moved, so a second report of the same keyboard
    // (a height change, a repeated notice) gives the same place instead of undoing the first.
    const float d = y - (m_frame.y + m_containerFrame.y);
    // Example: root at y 0, container at y 44, y 30 gives d -14 and a container top at 30; y 100
    // gives d 56, so nothing moves, as when the keyboard is hidden.
    ScreenRect frame = m_containerFrame;
    if (visible && d < 0) {
        frame.y += d;
    }
    m_containerCurrent = frame;
    placeContainerView();
    if (m_eglView) {
        // Only the origin follows the move; the GL view keeps its size.
        m_eglView->setWindowOrigin(m_frame.x + frame.x, m_frame.y + frame.y);
    }
}

void TavixRTRootView::destroy() {
    // Each part is cleared once, so the destructor's second call skips the observer and handlers.
    if (m_resizeObserver) {
        if (oskit::Application* app = oskit::Application::current()) {
            app->removeObserver(m_resizeObserver);
        }
        m_resizeObserver = 0;
    }
    if (m_inputWired) {
        if (oskit::Application* app = oskit::Application::current()) {
            app->setTouchHandler({});
            app->setKeyHandler({});
        }
        m_inputWired = false;
    }
    if (m_eglView) {
        m_eglView->destroy();
    }
    if (m_view) {
        m_view->removeFromSuperview();
    }
}

}  // namespace tavix
