#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/ui/Geometry.h"
#include "oskit/web/WebTouches.h"

namespace oskit::ui {

class View;
class WebView;

// The GTK side of a web view: an offscreen window holding the WebKit view, its signals, the
// run-loop timers that pump GLib and refresh the picture, and input made into the engine's own
// GDK events (touches, wheel, keys, focus). The page is drawn at the screen's pixels per point.
class WebEngine {
public:
    // Starts GTK once (on a private X display when the process has none); false without a display.
    static bool initialize();
    // The loop a view's engine runs on: its window's, or the loop of views without one.
    static RunLoop& loopOf(const View& view);

    explicit WebEngine(WebView& owner);
    ~WebEngine();
    WebEngine(const WebEngine&) = delete;
    WebEngine& operator=(const WebEngine&) = delete;

    WebKitWebView* view() const { return m_view; }
    // Pixels per point of the engine's pictures (and the page's devicePixelRatio).
    int pixelRatio() const;
    GCancellable* cancellable();
    const std::shared_ptr<bool>& alive() const { return m_alive; }

    void resize(Size size);
    // Starts pumping GLib (and refreshing the picture while shown) on `loop`.
    void attach(RunLoop& loop, bool refresh);
    void stopTimers();
    // Ends the load under way (or asked for) as failed "timed out" if it has not ended `seconds`
    // from now (0: never).
    void armTimeout(double seconds);

    // The picture follows the page closely for `seconds` from now (input, a scroll under way).
    void keepFresh(double seconds);
    void snapshotStarted() { ++m_shotsInFlight; }
    void snapshotDone();
    int shotsInFlight() const { return m_shotsInFlight; }
    // A load was asked for: the page is not settled until it has started and ended.
    void loadAsked() { m_loadAsked = true; }
    bool loadAskedNotStarted() const { return m_loadAsked; }
    // Loads of the main frame that have ended (finished or failed) so far.
    std::uint64_t loadsEnded() const { return m_loadsEnded; }

    // --- input, in page points
    // A finger's touch (`type` GDK_TOUCH_BEGIN, _UPDATE, _END or _CANCEL) at `time` seconds. The page
    // sees touch events; what it leaves uncancelled the engine makes a click (a tap) or a scroll.
    void touch(GdkEventType type, std::int64_t id, Point at, double time);
    // Cancels the fingers still down (the view leaving its window).
    void cancelTouches();
    void wheel(Point at, double deltaX, double deltaY);
    void key(unsigned keyval, unsigned modifiers);
    // Committed text as typed keys, each character a key of its own.
    void typeText(const std::string& text);
    // An input method's composition shown in the page (empty ends it), and its end with `text`.
    void compose(const std::string& text, int cursor);
    void commitComposition(const std::string& text);
    void focus(bool in);

private:
    void deliverTouch(const WebTouches::Touch& touch);
    // The engine's long press of a finger at `at`.
    void longPress(Point at);
    // Runs `done` once the page's process has taken every event handed to it so far.
    void afterPage(std::function<void()> done);
    // Runs `script` in the page (in the world named `world`, or the page's own for null) and hands
    // `done` its value (null where it failed), while the engine lives.
    void evaluate(const char* script, const char* world, std::function<void(JSCValue*)> done);
    // The loop the engine was last attached to, while it lives.
    RunLoop& loop() const;
    void keyEvent(GdkEventType type, unsigned keyval, unsigned modifiers);
    // A new event of `type` for the page's window (null before the window exists).
    GdkEvent* newEvent(GdkEventType type);
    // Hands `event` to the engine (and frees it).
    void send(GdkEvent* event, bool fromKeyboard);
    void refreshTick();
    void postTimeout(RunLoop& on, double seconds);

    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data);
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data);
    static void onTitle(GObject*, GParamSpec*, gpointer data);
    static void onProgress(GObject*, GParamSpec*, gpointer data);

    WebView& m_owner;
    std::shared_ptr<bool> m_alive;
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    GCancellable* m_cancellable = nullptr;
    WebKitInputMethodContext* m_inputMethod = nullptr;
    // The loops are the window's or a test's, which may end before the web view.
    LoopTimer m_pump;
    LoopTimer m_refresh;
    LoopTimer m_timeout;
    bool m_failed = false;
    // The error status of the page under way ("" while it has none).
    std::string m_httpError;
    bool m_timedOut = false;
    // When the time-out is due, on its loop's clock.
    double m_timeoutAt = 0;
    bool m_startedSinceArm = false;
    int m_shotsInFlight = 0;
    bool m_loadAsked = false;
    std::uint64_t m_loadsEnded = 0;
    double m_freshUntil = 0;
    double m_lastShot = -1e9;
    WebTouches m_fingers;
};

}  // namespace oskit::ui
