#include "oskit/web/WebEngine.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <functional>
#include <utility>

#include "oskit/app/PrivateXDisplay.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/ViewAnimations.h"
#include "oskit/ui/Window.h"
#include "oskit/web/WebInputMethod.h"
#include "oskit/web/WebTouchScript.h"
#include "oskit/web/WebView.h"

namespace oskit::ui {

namespace {

constexpr double kPumpInterval = 1.0 / 120;
// The picture is looked at this often; it is taken every kIdleRefresh while nothing happens, and
// at every look while the page is being used or scrolled.
constexpr double kRefreshTick = 1.0 / 30;
constexpr double kIdleRefresh = 0.25;
constexpr int kMaxEventsPerPump = 64;
// The engine glides on after a flick for about this long; the picture follows it.
constexpr double kGlideSeconds = 2.0;
// Longer than any finger is held: the engine makes no long press of its own.
constexpr int kEngineLongPressMs = 3600 * 1000;

// The engine draws at whole pixels per point, set for its display before its windows exist: the
// screen's scale, rounded up where it has a fraction (the picture is then drawn a little smaller).
void useScreenScale() {
    const int ratio = std::clamp(static_cast<int>(std::ceil(Screen::main().scale() - 0.01)), 1, 4);
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) {
        gdk_x11_display_set_window_scale(display, ratio);
    }
}

// A long press is the page's contextmenu event and no more: the engine's own menu would open a
// window of the window system's, away from our screen.
gboolean noContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;
}

bool startGtk() {
    // No GPU here: WebKit draws in software, without its compositor. Nor does it open EGL
    // displays of its own: the app's GL display is the same one and would not survive it.
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    // Without a display of the process, the engine (and its web processes) get one of their own.
    if (!PrivateXDisplay::startedWithDisplay()) {
        if (PrivateXDisplay::start().empty()) {
            return false;
        }
        gdk_set_allowed_backends("x11");
    }
    // The toolkit would put every locale category in the user's, and numbers written or read by
    // the C library would then take a comma in some ("1,5"): files, databases, the network and
    // games all want '.'. Only text (input methods, fonts) and the toolkit's messages follow the
    // user; the rest stays "C". LC_NUMERIC is never touched, so no other thread sees it change.
    gtk_disable_setlocale();
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    const bool started = gtk_init_check(nullptr, nullptr) != FALSE;
    if (started) {
        // Long presses are judged by the fingers' own times (WebTouches): the engine's clock
        // starts when it hears of a touch, which a busy machine delays, and would make taps
        // long presses.
        g_object_set(gtk_settings_get_default(), "gtk-long-press-time", kEngineLongPressMs, nullptr);
        // The engine's shared state is set up now: once a script engine of the process has
        // started, the engine's processes would start but pages would never load.
        webkit_web_context_get_default();
    }
    return started;
}

}  // namespace

RunLoop& WebEngine::loopOf(const View& view) {
    if (Window* w = view.window()) {
        return w->runLoop();
    }
    RunLoop* fallback = ViewAnimations::fallbackLoop();
    return fallback ? *fallback : RunLoop::main();
}

bool WebEngine::initialize() {
    static const bool available = startGtk();
    return available;
}

WebEngine::WebEngine(WebView& owner)
    : m_owner(owner),
      m_alive(std::make_shared<bool>(true)),
      m_fingers([this](const WebTouches::Touch& touch) { deliverTouch(touch); },
                [this](std::function<void()> done) { afterPage(std::move(done)); }) {
    useScreenScale();
    m_window = gtk_offscreen_window_new();
    m_view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    WebKitSettings* settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_javascript(settings, TRUE);
    // Wheel scrolls land at once, not over an animation of their own.
    webkit_settings_set_enable_smooth_scrolling(settings, FALSE);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    gtk_widget_set_can_focus(GTK_WIDGET(m_view), TRUE);
    // Typed text comes composed and committed by the window's own input method.
    m_inputMethod = WebInputMethod::create();
    webkit_web_view_set_input_method_context(m_view, m_inputMethod);
    WebTouchScript::install(m_view);
    resize(owner.bounds().size);
    gtk_widget_show_all(m_window);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(m_view, "notify::title", G_CALLBACK(onTitle), this);
    g_signal_connect(m_view, "notify::estimated-load-progress", G_CALLBACK(onProgress), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(noContextMenu), this);
}

WebEngine::~WebEngine() {
    *m_alive = false;
    stopTimers();
    if (m_cancellable) {
        g_cancellable_cancel(m_cancellable);
        g_object_unref(m_cancellable);
    }
    g_signal_handlers_disconnect_by_data(m_view, this);
    gtk_widget_destroy(m_window);
    g_object_unref(m_inputMethod);
}

int WebEngine::pixelRatio() const {
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(m_view)));
}

GCancellable* WebEngine::cancellable() {
    if (!m_cancellable) {
        m_cancellable = g_cancellable_new();
    }
    return m_cancellable;
}

void WebEngine::resize(Size size) {
    const int w = std::max(1, static_cast<int>(std::lround(size.width)));
    const int h = std::max(1, static_cast<int>(std::lround(size.height)));
    gtk_widget_set_size_request(GTK_WIDGET(m_view), w, h);
    gtk_window_resize(GTK_WINDOW(m_window), w, h);
}

void WebEngine::attach(RunLoop& loop, bool refresh) {
    // A load's time-out keeps running (a page is often loaded before its view is in a window);
    // it moves to the new loop with the time it has left.
    RunLoop* timeoutLoop = m_timeout.active() ? m_timeout.loop() : nullptr;
    const double timeLeft = timeoutLoop ? std::max(0.0, m_timeoutAt - timeoutLoop->clock().now()) : 0;
    m_pump.cancel();
    m_refresh.cancel();
    if (timeoutLoop && timeoutLoop != &loop) {
        m_timeout.cancel();
        postTimeout(loop, timeLeft);
    }
    m_pump.addTimer(loop, kPumpInterval, [] {
        for (int i = 0; i < kMaxEventsPerPump && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    });
    if (refresh) {
        m_refresh.addTimer(loop, kRefreshTick, [this] { refreshTick(); });
    }
}

void WebEngine::stopTimers() {
    m_pump.cancel();
    m_refresh.cancel();
    m_timeout.cancel();
}

void WebEngine::armTimeout(double seconds) {
    m_startedSinceArm = false;
    m_timeout.cancel();
    if (seconds > 0) {
        postTimeout(loop(), seconds);
    }
}

void WebEngine::postTimeout(RunLoop& on, double seconds) {
    m_timeoutAt = on.clock().now() + seconds;
    m_timeout.postDelayed(on, seconds, [this] {
        m_timeout.ran();
        // A load the engine has not even started (its page process slow to come, or stuck)
        // times out too: the engine would say nothing of it, so the view does.
        const bool notStarted = m_loadAsked;
        if (!notStarted && !webkit_web_view_is_loading(m_view)) {
            return;
        }
        m_timedOut = true;
        webkit_web_view_stop_loading(m_view);
        if (notStarted && m_loadAsked) {
            m_loadAsked = false;
            m_owner.failLoad("timed out");
        }
    });
}

void WebEngine::keepFresh(double seconds) {
    const double now = loop().clock().now();
    m_freshUntil = std::max(m_freshUntil, now + seconds);
}

void WebEngine::snapshotDone() {
    m_shotsInFlight = std::max(0, m_shotsInFlight - 1);
}

void WebEngine::refreshTick() {
    RunLoop* loop = m_refresh.loop();
    if (!loop || m_shotsInFlight > 0) {
        return;
    }
    const double now = loop->clock().now();
    if (now < m_freshUntil || now - m_lastShot >= kIdleRefresh) {
        m_lastShot = now;
        m_owner.refreshSnapshot();
    }
}

GdkEvent* WebEngine::newEvent(GdkEventType type) {
    GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(m_view));
    if (!target) {
        return nullptr;
    }
    // Zeroed: no modifiers, and the time is "now".
    GdkEvent* event = gdk_event_new(type);
    event->any.window = GDK_WINDOW(g_object_ref(target));
    event->any.send_event = TRUE;
    return event;
}

void WebEngine::send(GdkEvent* event, bool fromKeyboard) {
    GdkDisplay* display = gdk_window_get_display(event->any.window);
    if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
        gdk_event_set_device(event, fromKeyboard ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat));
    }
    gtk_widget_event(GTK_WIDGET(m_view), event);
    gdk_event_free(event);
    keepFresh(0.5);
}

RunLoop& WebEngine::loop() const {
    RunLoop* loop = m_pump.loop();
    return loop ? *loop : loopOf(m_owner);
}

void WebEngine::touch(GdkEventType type, std::int64_t id, Point at, double time) {
    m_fingers.add(WebTouches::Touch{type, id, at, time}, loop());
}

void WebEngine::cancelTouches() {
    m_fingers.cancelAll(loop());
}

void WebEngine::deliverTouch(const WebTouches::Touch& touch) {
    if (touch.type == WebTouches::kLongPressed) {
        longPress(touch.at);
        return;
    }
    GdkEvent* event = newEvent(touch.type);
    if (!event) {
        return;
    }
    event->touch.x = touch.at.x;
    event->touch.y = touch.at.y;
    event->touch.x_root = touch.at.x;
    event->touch.y_root = touch.at.y;
    // The engine tells fingers apart by their sequence, which is never null.
    event->touch.sequence =
        reinterpret_cast<GdkEventSequence*>((static_cast<std::uintptr_t>(touch.id) << 1) | 1);
    // Not a pointer's stand-in: the engine then makes taps and drags into clicks and scrolls only
    // where the page did not cancel them, and measures a flick by these times.
    event->touch.emulating_pointer = FALSE;
    event->touch.time = static_cast<guint32>(static_cast<std::int64_t>(std::max(0.0, touch.time) * 1000));
    send(event, false);
    if (touch.type == GDK_TOUCH_END) {
        keepFresh(kGlideSeconds);
    }
}

void WebEngine::longPress(Point at) {
    // As the engine's own long press: a secondary press where the finger is (the page's
    // contextmenu event), unless the page cancelled the finger's start. The answer comes before
    // that of the wait for the page behind it, so the finger's end follows the press.
    evaluate("typeof __oskitStartKept !== 'function' || __oskitStartKept()", nullptr,
             [this, at](JSCValue* kept) {
                 if (!kept || !jsc_value_is_boolean(kept) || !jsc_value_to_boolean(kept)) {
                     return;
                 }
                 for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
                     if (GdkEvent* event = newEvent(type)) {
                         event->button.x = at.x;
                         event->button.y = at.y;
                         event->button.x_root = at.x;
                         event->button.y_root = at.y;
                         event->button.button = GDK_BUTTON_SECONDARY;
                         event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON3_MASK : 0;
                         send(event, false);
                     }
                 }
             });
}

void WebEngine::afterPage(std::function<void()> done) {
    // A script in a world of our own goes to the page's process behind the events, and its answer
    // comes back behind theirs.
    evaluate("0", "oskit-input-order", [done = std::move(done)](JSCValue*) { done(); });
}

void WebEngine::evaluate(const char* script, const char* world, std::function<void(JSCValue*)> done) {
    using Pending = std::pair<std::weak_ptr<bool>, std::function<void(JSCValue*)>>;
    webkit_web_view_evaluate_javascript(
        m_view, script, -1, world, nullptr, cancellable(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Pending> p(static_cast<Pending*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (error) {
                g_error_free(error);
            }
            if (!p->first.expired()) {
                p->second(value);
            }
            if (value) {
                g_object_unref(value);
            }
        },
        new Pending(m_alive, std::move(done)));
}

void WebEngine::wheel(Point at, double deltaX, double deltaY) {
    if (GdkEvent* event = newEvent(GDK_SCROLL)) {
        event->scroll.x = at.x;
        event->scroll.y = at.y;
        event->scroll.direction = GDK_SCROLL_SMOOTH;
        event->scroll.delta_x = deltaX;
        event->scroll.delta_y = deltaY;
        send(event, false);
    }
}

void WebEngine::keyEvent(GdkEventType type, unsigned keyval, unsigned modifiers) {
    GdkEvent* event = newEvent(type);
    if (!event) {
        return;
    }
    event->key.state = modifiers;
    event->key.keyval = keyval;
    event->key.string = g_strdup("");
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->any.window));
    if (gdk_keymap_get_entries_for_keyval(keymap, keyval, &keys, &count) && count > 0) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        event->key.group = static_cast<guint8>(keys[0].group);
    }
    g_free(keys);
    send(event, true);
}

void WebEngine::key(unsigned keyval, unsigned modifiers) {
    keyEvent(GDK_KEY_PRESS, keyval, modifiers);
    keyEvent(GDK_KEY_RELEASE, keyval, modifiers);
}

void WebEngine::typeText(const std::string& text) {
    const gchar* end = nullptr;
    if (!g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), &end)) {
        return;
    }
    for (const gchar* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (c == '\n' || c == '\r') {
            key(GDK_KEY_Return, 0);
        } else if (c == '\t') {
            key(GDK_KEY_Tab, 0);
        } else if (!g_unichar_iscntrl(c)) {
            key(gdk_unicode_to_keyval(c), 0);
        }
    }
}

void WebEngine::compose(const std::string& text, int cursor) {
    WebInputMethod::compose(m_inputMethod, text, cursor);
    keepFresh(0.5);
}

void WebEngine::commitComposition(const std::string& text) {
    WebInputMethod::commit(m_inputMethod, text);
    keepFresh(0.5);
}

void WebEngine::focus(bool in) {
    if (in) {
        gtk_widget_grab_focus(GTK_WIDGET(m_view));
    }
    // The offscreen window is no window of the window system's, which would tell it of the
    // focus: the page is told directly. (Its window is never told: it would ask the X server
    // about a window the server does not know.)
    if (GdkEvent* event = newEvent(GDK_FOCUS_CHANGE)) {
        event->focus_change.in = in ? TRUE : FALSE;
        gtk_widget_send_focus_change(GTK_WIDGET(m_view), event);
        gdk_event_free(event);
    }
    keepFresh(0.5);
}

void WebEngine::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebEngine*>(data);
    WebView& owner = self->m_owner;
    if (event == WEBKIT_LOAD_STARTED) {
        self->m_loadAsked = false;
        self->m_timedOut = false;
        self->m_startedSinceArm = true;
        if (owner.m_delegate) {
            owner.m_delegate->didStartLoad(owner);
        }
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        // A server's error page (often empty) is no page the owner asked for.
        self->m_httpError.clear();
        WebKitWebResource* main = webkit_web_view_get_main_resource(self->m_view);
        WebKitURIResponse* response = main ? webkit_web_resource_get_response(main) : nullptr;
        const guint status = response ? webkit_uri_response_get_status_code(response) : 0;
        if (status >= 400 && status < 600) {
            self->m_httpError = "HTTP status " + std::to_string(status);
        }
    } else if (event == WEBKIT_LOAD_FINISHED) {
        // The end of a load given up for a newer one keeps the newer one's time-out.
        if (self->m_startedSinceArm) {
            self->armTimeout(0);
        }
        self->m_loadAsked = false;
        ++self->m_loadsEnded;
        owner.refreshSnapshot();
        // Late parts of the page (fonts, pictures) still change it for a moment.
        self->keepFresh(1.0);
        const std::string httpError = std::exchange(self->m_httpError, {});
        if (!self->m_failed && !httpError.empty()) {
            owner.failLoad(httpError);
        } else if (!self->m_failed && owner.m_delegate) {
            owner.m_delegate->didFinishLoad(owner);
        }
        self->m_failed = false;
    }
}

gboolean WebEngine::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    auto* self = static_cast<WebEngine*>(data);
    self->m_failed = true;
    self->m_loadAsked = false;
    // A navigation the delegate refused is no failure of the page, nor is a load given up for
    // the next one; a load our time-out stopped is.
    if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
        (!self->m_timedOut && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))) {
        return FALSE;
    }
    self->m_owner.failLoad(self->m_timedOut ? "timed out" : error ? error->message : "failed");
    // Handled: the page that was shown stays, with no error page of the engine's over it.
    return TRUE;
}

gboolean WebEngine::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<WebEngine*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || !self->m_owner.m_delegate) {
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    if (!self->m_owner.m_delegate->shouldStartLoad(self->m_owner, uri ? uri : "")) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

void WebEngine::onTitle(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<WebEngine*>(data);
    if (self->m_owner.m_delegate) {
        self->m_owner.m_delegate->titleDidChange(self->m_owner, self->m_owner.title());
    }
}

void WebEngine::onProgress(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<WebEngine*>(data);
    if (self->m_owner.m_delegate) {
        self->m_owner.m_delegate->progressDidChange(self->m_owner, self->m_owner.estimatedProgress());
    }
}

}  // namespace oskit::ui
