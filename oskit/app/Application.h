#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "oskit/app/AlertPresenter.h"
#include "oskit/app/FrameClock.h"
#include "oskit/app/FrameOverlay.h"
#include "oskit/app/HostWindow.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/gl/Context.h"
#include "oskit/gl/Pixels.h"

namespace oskit {

struct ApplicationOptions {
    bool headless = false;
    // Window size in points (a phone held upright); pixels = points × scale.
    double width = 540;
    double height = 960;
    double scale = 1.0;
    std::string title = "Tavix";
    // Windowed: a window larger than the screen's work area is made smaller to fit it, keeping its
    // shape (its size in points follows); for a size the user did not ask for.
    bool fitToScreen = false;
    // More than 0: run as fast as possible and quit after this many presented frames.
    int frames = 0;
    // With frames: frames go on past the last until this says the run is done (a picture the
    // program waits for is in); null quits at the last.
    std::function<bool()> framesDone;
    // The loop the application runs on; null for RunLoop::main().
    RunLoop* runLoop = nullptr;
};

// The application-wide notifications (UIApplication's), posted synchronously to observers on the
// run loop's thread.
enum class AppNotification {
    DidBecomeActive,          // focus gained / restored, and at start()
    WillResignActive,         // focus lost / minimised (isActive() is still true while observers run)
    DidReceiveMemoryWarning,  // simulateMemoryWarning(), or the system's low-memory event
    DidResize,                // the window's size changed (stands for a rotation)
    QuitRequested,            // the window was closed (or SIGINT under SDL), before the application quits
};

// What the frame callback is given: draw into `framebuffer` (with the root context current and
// the framebuffer bound, viewport set to the whole of it; it holds the picture shown last) and
// return whether a frame was drawn.
struct FrameTick {
    std::uint64_t index = 0;  // ticks so far, from 0
    double time = 0;          // the run loop's clock
    GLuint framebuffer = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

// A presented frame handed to frame sinks: RGBA8, top row first.
struct PresentedFrame {
    std::uint64_t number = 0;  // 1 for the first presented frame
    const gl::Image& image;
};

// The application object (UIApplication + its window + the GL view's root EAGL context + the
// display link). Lives on the run loop's thread. One at a time is current().
//
// Each frame-clock tick: the root context is made current with the window's surface, the frame
// callback draws; when it drew, the frame sinks that want the frame read it back, and the window
// presents it (swap, vsync). The clock ticks whether or not the application is active: the
// callback checks isActive() (the runtime's ticker skips its frame while inactive).
class Application final : private HostWindowDelegate {
public:
    // Opens the window (or the headless back end) and makes the root context. Throws
    // std::runtime_error when the window cannot be made (no display), gl::GLError for EGL failures.
    explicit Application(ApplicationOptions options = {});
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The live application made last, or null.
    static Application* current();

    const ApplicationOptions& options() const { return m_options; }
    RunLoop& runLoop() const { return m_loop; }
    HostWindow& window() const { return *m_window; }
    // The root GL context; contexts made with it as share parent share its objects.
    const gl::Context& rootContext() const { return *m_root; }
    FrameClock& frameClock() { return *m_clock; }
    AlertPresenter& alertPresenter() const { return *m_alerts; }
    // The headless presenter (null when windowed or replaced).
    RecordingAlertPresenter* recordingAlertPresenter() const { return m_recordingAlerts; }
    // Replaces the alert presenter (the view toolkit shows alerts itself in a window).
    void setAlertPresenter(std::unique_ptr<AlertPresenter> presenter);
    bool isHeadless() const { return m_window->isHeadless(); }
    bool isActive() const { return m_active; }
    bool isRunning() const { return m_running; }

    // --- frames
    using FrameCallback = std::function<bool(const FrameTick&)>;
    // How the frame callback draws: into tick.framebuffer, or through the window's storages by
    // itself (HostWindow::colorStorage and drawableFramebuffer), leaving tick.framebuffer alone,
    // which then need not be made ready for drawing (a window still reading its last picture
    // would copy it for nothing).
    enum class FrameDrawing { IntoTickFramebuffer, ThroughWindowStorage };
    void setFrameCallback(FrameCallback callback, FrameDrawing drawing = FrameDrawing::IntoTickFramebuffer) {
        m_frameCallback = std::move(callback);
        m_frameDrawing = drawing;
    }
    std::uint64_t presentedFrameCount() const { return m_presented; }

    using SinkId = std::uint64_t;
    using FrameSink = std::function<void(const PresentedFrame&)>;
    // Frames are read back only for sinks that want them; with no `wants` a sink gets every frame.
    SinkId addFrameSink(FrameSink sink, std::function<bool(std::uint64_t frameNumber)> wants = {});
    void removeFrameSink(SinkId id);
    // Draws one frame with the frame callback and reads it back without presenting it (for a
    // screenshot at exit). The frame does not count as presented.
    gl::Image captureFrame();
    // The picture the window shows, read back without drawing once a frame was presented and the
    // window keeps its picture (off-screen storage); otherwise captureFrame(). A stop needs no
    // more of the game's frames, which a loaded machine makes slow.
    gl::Image shownFrame();

    // --- notifications and input
    using ObserverId = std::uint64_t;
    ObserverId addObserver(AppNotification name, std::function<void()> observer);
    void removeObserver(ObserverId id);  // also from inside an observer
    void setTouchHandler(std::function<void(const TouchEvent&)> handler) {
        m_touchHandler = std::move(handler);
    }
    void setKeyHandler(std::function<void(const KeyEvent&)> handler) { m_keyHandler = std::move(handler); }
    void setTextInputHandler(std::function<void(const TextInputEvent&)> handler) {
        m_textHandler = std::move(handler);
    }
    // The layer drawn over every frame that sees input first (not owned; null for none). Touches
    // it does not take, and keys and text it does not take, go on to the handlers above.
    void setOverlay(FrameOverlay* overlay) { m_overlay = overlay; }
    FrameOverlay* overlay() const { return m_overlay; }

    // --- life cycle
    // Starts the frame clock and the window's event pump, and becomes active.
    void start();
    // start(), then runs the loop until quit().
    void run();
    // Stops the frame clock and the loop (run() returns). Safe to call from a frame callback.
    void quit();

    // --- what the host (or a test) makes happen
    void setActive(bool active);
    void simulateMemoryWarning();
    // As when the user closes the window: QuitRequested observers, then quit().
    void requestQuit();
    // A new window size in points (stands for a rotation). Headless at once; windowed when the
    // window system has done it.
    void resizeWindow(double pointWidth, double pointHeight);
    // Delivers a touch as if it came from the window (for tests and synthetic input).
    void injectTouch(const TouchEvent& event) { hostTouch(event); }
    // The same for a key: the view layer's keyboard first, then the key handler.
    void injectKey(const KeyEvent& event) { hostKey(event); }
    // The same for the wheel: the view under the pointer scrolls (the game sees no wheel).
    void injectWheel(const WheelEvent& event) { hostWheel(event); }

private:
    void hostTouch(const TouchEvent& event) override;
    void hostKey(const KeyEvent& event) override;
    void hostTextInput(const TextInputEvent& event) override;
    void hostWheel(const WheelEvent& event) override;
    void hostResized() override;
    void hostActiveChanged(bool active) override;
    void hostMemoryWarning() override;
    void hostQuitRequested() override;

    void notify(AppNotification name);
    void frame();
    // Lets go of the root context frames made back to back left current, if it still is.
    void releaseHeldRoot();
    // Draws with the frame callback into the bound framebuffer; the root context must be current.
    bool draw(FrameTick& tick);

    struct Sink {
        FrameSink sink;
        std::function<bool(std::uint64_t)> wants;
    };
    struct Observer {
        AppNotification name;
        std::function<void()> block;
    };

    ApplicationOptions m_options;
    RunLoop& m_loop;
    std::unique_ptr<HostWindow> m_window;
    std::unique_ptr<gl::Context> m_root;
    std::unique_ptr<FrameClock> m_clock;
    std::unique_ptr<AlertPresenter> m_alerts;
    RecordingAlertPresenter* m_recordingAlerts = nullptr;

    FrameCallback m_frameCallback;
    FrameDrawing m_frameDrawing = FrameDrawing::IntoTickFramebuffer;
    std::map<SinkId, Sink> m_sinks;
    SinkId m_nextSinkId = 1;
    std::map<ObserverId, Observer> m_observers;
    ObserverId m_nextObserverId = 1;
    std::function<void(const TouchEvent&)> m_touchHandler;
    std::function<void(const KeyEvent&)> m_keyHandler;
    std::function<void(const TextInputEvent&)> m_textHandler;
    FrameOverlay* m_overlay = nullptr;

    bool m_active = false;
    bool m_running = false;
    bool m_pollerSet = false;
    bool m_rootHeld = false;  // frames made back to back left the root context current
    std::uint64_t m_ticks = 0;
    std::uint64_t m_presented = 0;
};

}  // namespace oskit
