/*
 * Runs the application's window, its root GL context, a frame clock and an alert presenter on one
 * run loop. The constructor makes a headless or SDL window, attaches the root context and connects
 * the clock's tick to frame(); start() installs the event poller and starts the clock, and quit()
 * stops both and then the loop. Each frame draws through the game's callback or a plain clear,
 * lets the overlay draw on top, passes the picture to the frame sinks that want it, then presents.
 * Window events arrive through the host methods, where the overlay sees input first.
 */
#include "oskit/app/Application.h"

#include <optional>
#include <utility>

#include "oskit/app/SdlAlertPresenter.h"
#include "oskit/gl/Objects.h"

namespace oskit {

namespace {

// Set at the end of a successful constructor; a destructor clears it only if it still points at
// that object.
Application* g_current = nullptr;

// How long the loop may sleep before the window's events are pumped again.
constexpr double kEventPollSeconds = 0.005;

ApplicationOptions sanitised(ApplicationOptions options) {
    // The negated test also replaces NaN. Width and height are reset together, so a width of 0
    // with a height of 600 gives both defaults.
    if (!(options.scale > 0)) {
        options.scale = 1.0;
    }
    if (!(options.width > 0) || !(options.height > 0)) {
        options.width = ApplicationOptions{}.width;
        options.height = ApplicationOptions{}.height;
    }
    return options;
}

}  // namespace

Application::Application(ApplicationOptions options)
    : m_options(sanitised(std::move(options))),
      m_loop(m_options.runLoop ? *m_options.runLoop : RunLoop::main()) {
    if (m_options.headless) {
        m_window = makeHeadlessWindow(m_options.width, m_options.height, m_options.scale);
    } else {
        m_window = makeSdlWindow(m_options.title, m_options.width, m_options.height, m_options.scale,
                                 m_options.fitToScreen);
    }
    m_root = std::make_unique<gl::Context>(m_window->glDisplay());
    // If anything after attach throws, the window is detached before the exception leaves the
    // constructor.
    try {
        m_window->attach(*m_root);
        // A frame count means a run of that many frames: no swap interval and a clock that ticks
        // as fast as it can, rather than steady pacing at the refresh rate.
        const bool framesMode = m_options.frames > 0;
        if (framesMode) {
            m_window->setSwapInterval(0);
        }
        m_clock = std::make_unique<FrameClock>(
            m_loop, m_window->refreshRate(),
            framesMode ? FrameClock::Pacing::AsFastAsPossible : FrameClock::Pacing::Steady);
        m_clock->setTick([this] { frame(); });
        if (m_window->isHeadless()) {
            auto recording = std::make_unique<RecordingAlertPresenter>();
            // A non-owning pointer, kept beside the owning m_alerts.
            m_recordingAlerts = recording.get();
            m_alerts = std::move(recording);
        } else {
            m_alerts = makeSdlAlertPresenter(m_loop, m_window->sdlWindow());
        }
    } catch (...) {
        m_window->detach();
        throw;
    }
    // The delegate and current() are set only after every step above succeeded, so a constructor
    // that throws leaves neither.
    m_window->setDelegate(this);
    g_current = this;
}

Application::~Application() {
    // The clock and poller stop first so no tick or pump runs during teardown; the window is
    // detached before the root context is destroyed.
    if (m_clock) {
        m_clock->stop();
    }
    if (m_pollerSet) {
        m_loop.setPoller({}, 0);
    }
    m_alerts.reset();
    m_clock.reset();
    m_window->setDelegate(nullptr);
    m_window->detach();  // the surface or off-screen framebuffer, while the root context lives
    m_root.reset();
    m_window.reset();
    if (g_current == this) {
        g_current = nullptr;
    }
}

Application* Application::current() {
    return g_current;
}

void Application::setAlertPresenter(std::unique_ptr<AlertPresenter> presenter) {
    // A null presenter is ignored and the current one kept; the cast leaves m_recordingAlerts null
    // unless the new presenter records.
    if (!presenter) {
        return;
    }
    m_alerts = std::move(presenter);
    m_recordingAlerts = dynamic_cast<RecordingAlertPresenter*>(m_alerts.get());
}

Application::SinkId Application::addFrameSink(FrameSink sink, std::function<bool(std::uint64_t)> wants) {
    const SinkId id = m_nextSinkId++;
    m_sinks.emplace(id, Sink{std::move(sink), std::move(wants)});
    return id;
}

void Application::removeFrameSink(SinkId id) {
    m_sinks.erase(id);
}

Application::ObserverId Application::addObserver(AppNotification name, std::function<void()> observer) {
    const ObserverId id = m_nextObserverId++;
    m_observers.emplace(id, Observer{name, std::move(observer)});
    return id;
}

void Application::removeObserver(ObserverId id) {
    m_observers.erase(id);
}

void Application::notify(AppNotification name) {
    // Ids are collected first and each is looked up again, so an observer may add or remove
    // observers: removed ones are skipped and ones added now are not called this time.
    std::vector<ObserverId> ids;
    for (const auto& [id, observer] : m_observers) {
        if (observer.name == name) {
            ids.push_back(id);
        }
    }
    for (ObserverId id : ids) {
        auto it = m_observers.find(id);
        if (it == m_observers.end()) {
            continue;  // removed by an earlier observer
        }
        // Copied before the call, so an observer that removes itself does not destroy the function
        // that is running.
        auto block = it->second.block;
        if (block) {
            block();
        }
    }
}

void Application::start() {
    if (m_running) {
        return;
    }
    m_running = true;
    if (!m_window->isHeadless()) {
        m_loop.setPoller([this] { m_window->pumpEvents(); }, kEventPollSeconds);
        m_pollerSet = true;
    }
    m_clock->start();
    setActive(true);
}

void Application::run() {
    start();
    // Checked again because a DidBecomeActive observer may already have quit, in which case the
    // loop is not run.
    if (m_running) {
        m_loop.run();
    }
}

void Application::quit() {
    if (!m_running) {
        return;
    }
    m_running = false;
    m_clock->stop();
    {
        // The present still pending is finished with the root context current, then the root held
        // across overlapped frames is released.
        gl::ContextScope scope(*m_root, m_window->surface());
        m_window->finishPresent();
    }
    releaseHeldRoot();
    if (m_pollerSet) {
        m_loop.setPoller({}, 0);
        m_pollerSet = false;
    }
    m_loop.stop();
}

void Application::setActive(bool active) {
    if (active == m_active) {
        return;
    }
    // DidBecomeActive is sent after the flag is set and WillResignActive before it is cleared, so
    // observers of either see the application active.
    if (active) {
        m_active = true;
        notify(AppNotification::DidBecomeActive);
    } else {
        notify(AppNotification::WillResignActive);
        m_active = false;
    }
}

void Application::simulateMemoryWarning() {
    notify(AppNotification::DidReceiveMemoryWarning);
}

void Application::requestQuit() {
    // Observers are told while the application is still running, then it quits.
    notify(AppNotification::QuitRequested);
    quit();
}

void Application::resizeWindow(double pointWidth, double pointHeight) {
    m_window->resize(pointWidth, pointHeight);
}

bool Application::draw(FrameTick& tick) {
    // With no callback the frame is a clear into a fresh drawable framebuffer; in
    // IntoTickFramebuffer mode the callback gets one too; otherwise it draws into the window's
    // current framebuffer.
    if (!m_frameCallback) {
        tick.framebuffer = m_window->drawableFramebuffer(false);
    } else if (m_frameDrawing == FrameDrawing::IntoTickFramebuffer) {
        tick.framebuffer = m_window->drawableFramebuffer(true);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, tick.framebuffer);
    glViewport(0, 0, tick.pixelWidth, tick.pixelHeight);
    bool drew = true;
    if (m_frameCallback) {
        drew = m_frameCallback(tick);
        // The callback may have made the window show another of its storages.
        tick.framebuffer = m_window->framebuffer();
    } else {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    // A frame the game did not draw is not presented, so there is nothing to draw over either,
    // unless the overlay covers all of it with something new.
    if (!drew && m_overlay && m_overlay->wantsFrame()) {
        drew = true;
    }
    // When the overlay has something to draw it is given a fresh drawable framebuffer; otherwise
    // it draws into the one the tick already holds.
    if (drew && m_overlay) {
        if (!m_overlay->drawsNothing()) {
            tick.framebuffer = m_window->drawableFramebuffer(true);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, tick.framebuffer);
        glViewport(0, 0, tick.pixelWidth, tick.pixelHeight);
        m_overlay->drawOverlay(tick);
    }
    return drew;
}

void Application::frame() {
    FrameTick tick;
    // m_ticks counts every frame attempted, m_presented only the frames presented.
    tick.index = m_ticks++;
    tick.time = m_loop.clock().now();
    tick.framebuffer = m_window->framebuffer();
    tick.pixelWidth = m_window->pixelWidth();
    tick.pixelHeight = m_window->pixelHeight();
    // Frames made back to back overlap: the window may read one while the next is drawn.
    const bool overlapped = m_clock->pacing() == FrameClock::Pacing::AsFastAsPossible;
    {
        // Frames made back to back keep the root context current from one to the next: with the
        // driver's threaded dispatch every switch of context waits for the driver's thread, and
        // letting go of it and taking it again was half of a frame's switches (a sixth of an empty
        // frame, measured).
        std::optional<gl::ContextScope> scope;
        // Overlapped frames leave the root current after the frame and mark it held for quit() to
        // release; steady frames release it when the scope closes.
        if (overlapped) {
            m_root->makeCurrent(m_window->surface());
            m_rootHeld = true;
        } else {
            scope.emplace(*m_root, m_window->surface());
        }
        // An undrawn frame is not counted as presented, reaches no sink and is not checked against
        // the frame limit.
        if (!draw(tick)) {
            // Nothing new: the frame before is shown now rather than at the next one drawn.
            m_window->finishPresent();
            return;
        }
        const std::uint64_t number = ++m_presented;
        std::vector<SinkId> wanting;
        for (const auto& [id, sink] : m_sinks) {
            if (!sink.wants || sink.wants(number)) {
                wanting.push_back(id);
            }
        }
        // The picture is read once, and only when at least one sink wants this frame; each sink is
        // found again and copied before its call, so a sink may remove sinks.
        if (!wanting.empty()) {
            const gl::Image image = m_window->readPicture();
            const PresentedFrame presented{number, image};
            for (SinkId id : wanting) {
                auto it = m_sinks.find(id);
                if (it != m_sinks.end()) {
                    auto sink = it->second.sink;
                    sink(presented);
                }
            }
        }
        if (overlapped) {
            m_window->presentLater();
        } else {
            m_window->present();
        }
    }
    // Checked after the context scope has closed: quit once the presented count reaches the limit
    // and framesDone, if given, agrees.
    if (m_options.frames > 0 && m_presented >= static_cast<std::uint64_t>(m_options.frames) &&
        (!m_options.framesDone || m_options.framesDone())) {
        quit();
    }
}

void Application::releaseHeldRoot() {
    // Cleared only while the root is still current, so a context made current since then is left
    // alone.
    if (m_rootHeld && m_root->isCurrent()) {
        gl::Context::clearCurrent();
    }
    m_rootHeld = false;
}

// Draws a fresh frame without counting it, passing it to sinks or presenting it, and reads its
// picture back.
gl::Image Application::captureFrame() {
    FrameTick tick;
    tick.index = m_ticks;
    tick.time = m_loop.clock().now();
    tick.framebuffer = m_window->framebuffer();
    tick.pixelWidth = m_window->pixelWidth();
    tick.pixelHeight = m_window->pixelHeight();
    gl::ContextScope scope(*m_root, m_window->surface());
    draw(tick);
    return m_window->readPicture();
}

gl::Image Application::shownFrame() {
    // A window surface's picture is undefined once swapped; framebuffer 0 is that surface.
    if (m_presented == 0 || m_window->framebuffer() == 0) {
        return captureFrame();
    }
    gl::ContextScope scope(*m_root, m_window->surface());
    m_window->finishPresent();
    return m_window->readPicture();
}

void Application::hostTouch(const TouchEvent& event) {
    TouchEvent stamped = event;
    // The loop's clock replaces the caller's timestamp; if the overlay filters out every touch,
    // the game's handler is not called.
    stamped.timestamp = m_loop.clock().now();
    if (m_overlay) {
        m_overlay->filterTouches(stamped);
        if (stamped.touches.empty()) {
            return;
        }
    }
    if (m_touchHandler) {
        m_touchHandler(stamped);
    }
}

void Application::hostKey(const KeyEvent& event) {
    // An overlay that takes the key keeps it from the game's handler.
    if (m_overlay && m_overlay->takeKey(event)) {
        return;
    }
    if (m_keyHandler) {
        m_keyHandler(event);
    }
}

void Application::hostTextInput(const TextInputEvent& event) {
    if (m_overlay && m_overlay->takeTextInput(event)) {
        return;
    }
    if (m_textHandler) {
        m_textHandler(event);
    }
}

void Application::hostWheel(const WheelEvent& event) {
    if (m_overlay) {
        // Wheel events go only to the overlay.
        m_overlay->takeWheel(event);
    }
}

void Application::hostResized() {
    notify(AppNotification::DidResize);
}

void Application::hostActiveChanged(bool active) {
    // Real window events take the same paths as the simulated ones, so observers cannot tell them
    // apart.
    setActive(active);
}

void Application::hostMemoryWarning() {
    simulateMemoryWarning();
}

void Application::hostQuitRequested() {
    requestQuit();
}

}  // namespace oskit
