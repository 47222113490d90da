#include "oskit/web/WebView.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>

#include "oskit/dispatch/LoopTimer.h"

#include "oskit/ui/ViewAnimations.h"
#include "oskit/ui/ViewRenderer.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

namespace {

constexpr double kPumpInterval = 1.0 / 120;
constexpr double kRefreshInterval = 0.25;
constexpr int kMaxEventsPerPump = 64;

bool initGtk() {
    static const bool available = [] {
        // No GPU here: WebKit draws in software, without its compositor.
        g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return available;
}

RunLoop& loopOf(const View& view) {
    if (Window* w = view.window()) {
        return w->runLoop();
    }
    RunLoop* fallback = ViewAnimations::fallbackLoop();
    return fallback ? *fallback : RunLoop::main();
}

}  // namespace

// The GTK side: an offscreen window holding the WebKit view, its signals, and the run-loop timers
// that pump GLib and refresh the picture.
class WebEngine {
public:
    explicit WebEngine(WebView& owner) : m_owner(owner), m_alive(std::make_shared<bool>(true)) {
        m_window = gtk_offscreen_window_new();
        m_view = WEBKIT_WEB_VIEW(webkit_web_view_new());
        WebKitSettings* settings = webkit_web_view_get_settings(m_view);
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        webkit_settings_set_enable_javascript(settings, TRUE);
        gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
        resize(owner.bounds().size);
        gtk_widget_show_all(m_window);
        g_signal_connect(m_view, "load-changed", G_CALLBACK(onLoadChanged), this);
        g_signal_connect(m_view, "load-failed", G_CALLBACK(onLoadFailed), this);
        g_signal_connect(m_view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
        g_signal_connect(m_view, "notify::title", G_CALLBACK(onTitle), this);
        g_signal_connect(m_view, "notify::estimated-load-progress", G_CALLBACK(onProgress), this);
    }

    ~WebEngine() {
        *m_alive = false;
        stopTimers();
        if (m_cancellable) {
            g_cancellable_cancel(m_cancellable);
            g_object_unref(m_cancellable);
        }
        g_signal_handlers_disconnect_by_data(m_view, this);
        gtk_widget_destroy(m_window);
    }

    WebKitWebView* view() const { return m_view; }
    GCancellable* cancellable() {
        if (!m_cancellable) {
            m_cancellable = g_cancellable_new();
        }
        return m_cancellable;
    }
    const std::shared_ptr<bool>& alive() const { return m_alive; }

    void resize(Size size) {
        const int w = std::max(1, static_cast<int>(std::lround(size.width)));
        const int h = std::max(1, static_cast<int>(std::lround(size.height)));
        gtk_widget_set_size_request(GTK_WIDGET(m_view), w, h);
        gtk_window_resize(GTK_WINDOW(m_window), w, h);
    }

    // Starts pumping GLib (and refreshing the picture while shown) on `loop`.
    void attach(RunLoop& loop, bool refresh) {
        stopTimers();
        m_pump.addTimer(loop, kPumpInterval, [] {
            for (int i = 0; i < kMaxEventsPerPump && g_main_context_iteration(nullptr, FALSE); ++i) {
            }
        });
        if (refresh) {
            m_refresh.addTimer(loop, kRefreshInterval, [this] { m_owner.refreshSnapshot(); });
        }
    }

    void stopTimers() {
        m_pump.cancel();
        m_refresh.cancel();
        m_timeout.cancel();
    }

    void armTimeout(double seconds) {
        m_startedSinceArm = false;
        m_timeout.cancel();
        if (seconds > 0) {
            // The loop the engine was last attached to, while it lives.
            RunLoop* loop = m_pump.loop();
            m_timeout.postDelayed(loop ? *loop : loopOf(m_owner), seconds, [this] {
                m_timeout.ran();
                if (webkit_web_view_is_loading(m_view)) {
                    m_timedOut = true;
                    webkit_web_view_stop_loading(m_view);
                }
            });
        }
    }

    // A synthetic mouse event at a point of the page.
    void mouse(GdkEventType type, Point at) {
        GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(m_view));
        if (!target) {
            return;
        }
        GdkEvent* event = gdk_event_new(type);
        if (type == GDK_MOTION_NOTIFY) {
            event->motion.window = GDK_WINDOW(g_object_ref(target));
            event->motion.send_event = TRUE;
            event->motion.time = GDK_CURRENT_TIME;
            event->motion.x = at.x;
            event->motion.y = at.y;
            event->motion.state = GDK_BUTTON1_MASK;
        } else {
            event->button.window = GDK_WINDOW(g_object_ref(target));
            event->button.send_event = TRUE;
            event->button.time = GDK_CURRENT_TIME;
            event->button.x = at.x;
            event->button.y = at.y;
            event->button.button = 1;
        }
        if (GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(target))) {
            gdk_event_set_device(event, gdk_seat_get_pointer(seat));
        }
        gtk_widget_event(GTK_WIDGET(m_view), event);
        gdk_event_free(event);
    }

private:
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<WebEngine*>(data);
        WebView& owner = self->m_owner;
        if (event == WEBKIT_LOAD_STARTED) {
            self->m_timedOut = false;
            self->m_startedSinceArm = true;
            if (owner.m_delegate) {
                owner.m_delegate->didStartLoad(owner);
            }
        } else if (event == WEBKIT_LOAD_FINISHED) {
            // The end of a load given up for a newer one keeps the newer one's time-out.
            if (self->m_startedSinceArm) {
                self->armTimeout(0);
            }
            owner.refreshSnapshot();
            if (!self->m_failed && owner.m_delegate) {
                owner.m_delegate->didFinishLoad(owner);
            }
            self->m_failed = false;
        }
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
        auto* self = static_cast<WebEngine*>(data);
        self->m_failed = true;
        // A navigation the delegate refused is no failure of the page, nor is a load given up for
        // the next one; a load our time-out stopped is.
        if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                            WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
            (!self->m_timedOut &&
             g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))) {
            return FALSE;
        }
        self->m_owner.failLoad(self->m_timedOut ? "timed out" : error ? error->message : "failed");
        // Handled: the page that was shown stays, with no error page of the engine's over it.
        return TRUE;
    }

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
        auto* self = static_cast<WebEngine*>(data);
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || !self->m_owner.m_delegate) {
            return FALSE;
        }
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = webkit_uri_request_get_uri(request);
        if (!self->m_owner.m_delegate->shouldStartLoad(self->m_owner, uri ? uri : "")) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }

    static void onTitle(GObject*, GParamSpec*, gpointer data) {
        auto* self = static_cast<WebEngine*>(data);
        if (self->m_owner.m_delegate) {
            self->m_owner.m_delegate->titleDidChange(self->m_owner, self->m_owner.title());
        }
    }

    static void onProgress(GObject*, GParamSpec*, gpointer data) {
        auto* self = static_cast<WebEngine*>(data);
        if (self->m_owner.m_delegate) {
            self->m_owner.m_delegate->progressDidChange(self->m_owner, self->m_owner.estimatedProgress());
        }
    }

    WebView& m_owner;
    std::shared_ptr<bool> m_alive;
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    GCancellable* m_cancellable = nullptr;
    // The loops are the window's or a test's, which may end before the web view.
    LoopTimer m_pump;
    LoopTimer m_refresh;
    LoopTimer m_timeout;
    bool m_failed = false;
    bool m_timedOut = false;
    bool m_startedSinceArm = false;
};

bool WebView::isAvailable() {
    return initGtk();
}

WebView::WebView(Rect frame) : View(frame) {
    setBackgroundColor(Color::white());
    if (initGtk()) {
        m_engine = std::make_unique<WebEngine>(*this);
        m_engine->attach(loopOf(*this), false);
    }
}

WebView::~WebView() = default;

void WebView::failLoad(const std::string& error) {
    if (m_delegate) {
        m_delegate->didFailLoad(*this, error);
    }
}

void WebView::loadRequest(const WebRequest& request) {
    if (!m_engine) {
        loopOf(*this).post([alive = std::weak_ptr<View>(weak_from_this()), this] {
            if (alive.lock()) {
                failLoad("no display");
            }
        });
        return;
    }
    WebKitURIRequest* r = webkit_uri_request_new(request.url.c_str());
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(r)) {
        for (const auto& [name, value] : request.headers) {
            // Fields with line breaks would split into more fields.
            if (name.find_first_of("\r\n:") == std::string::npos &&
                value.find_first_of("\r\n") == std::string::npos) {
                soup_message_headers_replace(headers, name.c_str(), value.c_str());
            }
        }
    }
    webkit_web_view_load_request(m_engine->view(), r);
    g_object_unref(r);
    m_engine->armTimeout(request.timeoutSeconds);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    if (!m_engine) {
        loadRequest({});
        return;
    }
    webkit_web_view_load_html(m_engine->view(), html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}

void WebView::reload() {
    if (m_engine) {
        webkit_web_view_reload(m_engine->view());
    }
}

void WebView::stopLoading() {
    if (m_engine) {
        webkit_web_view_stop_loading(m_engine->view());
    }
}

bool WebView::canGoBack() const {
    return m_engine && webkit_web_view_can_go_back(m_engine->view());
}

bool WebView::canGoForward() const {
    return m_engine && webkit_web_view_can_go_forward(m_engine->view());
}

void WebView::goBack() {
    if (canGoBack()) {
        webkit_web_view_go_back(m_engine->view());
    }
}

void WebView::goForward() {
    if (canGoForward()) {
        webkit_web_view_go_forward(m_engine->view());
    }
}

std::string WebView::title() const {
    const char* t = m_engine ? webkit_web_view_get_title(m_engine->view()) : nullptr;
    return t ? t : "";
}

std::string WebView::url() const {
    const char* u = m_engine ? webkit_web_view_get_uri(m_engine->view()) : nullptr;
    return u ? u : "";
}

double WebView::estimatedProgress() const {
    return m_engine ? webkit_web_view_get_estimated_load_progress(m_engine->view()) : 0;
}

bool WebView::isLoading() const {
    return m_engine && webkit_web_view_is_loading(m_engine->view());
}

namespace {

// Carries a completion through a GLib callback, with the engine's liveness.
template <class T>
struct Pending {
    std::weak_ptr<bool> alive;
    T done;
};

}  // namespace

void WebView::evaluateJavaScript(const std::string& script,
                                 std::function<void(const ScriptResult&)> completion) {
    if (!m_engine) {
        if (completion) {
            completion(ScriptResult{false, {}, "no display"});
        }
        return;
    }
    auto* pending =
        new Pending<std::function<void(const ScriptResult&)>>{m_engine->alive(), std::move(completion)};
    webkit_web_view_evaluate_javascript(
        m_engine->view(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
        m_engine->cancellable(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Pending<std::function<void(const ScriptResult&)>>> p(
                static_cast<Pending<std::function<void(const ScriptResult&)>>*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            ScriptResult out;
            if (value) {
                out.ok = true;
                char* text =
                    jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
                out.value = text ? text : "undefined";
                g_free(text);
                g_object_unref(value);
            } else {
                out.error = error ? error->message : "failed";
            }
            const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (error) {
                g_error_free(error);
            }
            if (!cancelled && !p->alive.expired() && p->done) {
                p->done(out);
            }
        },
        pending);
}

void WebView::refreshSnapshot(std::function<void()> done) {
    if (!m_engine) {
        if (done) {
            done();
        }
        return;
    }
    struct Shot {
        std::weak_ptr<bool> alive;
        WebView* view;
        std::function<void()> done;
    };
    auto* shot = new Shot{m_engine->alive(), this, std::move(done)};
    webkit_web_view_get_snapshot(
        m_engine->view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
        m_engine->cancellable(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Shot> s(static_cast<Shot*>(data));
            GError* error = nullptr;
            cairo_surface_t* surface =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (error) {
                g_error_free(error);
            }
            if (s->alive.expired()) {
                if (surface) {
                    cairo_surface_destroy(surface);
                }
                return;
            }
            if (surface) {
                // Our own image surface (the snapshot may be of another kind).
                const int w = cairo_image_surface_get_width(surface);
                const int h = cairo_image_surface_get_height(surface);
                CairoSurfacePtr copy(
                    cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h)));
                {
                    CairoPtr cairo(cairo_create(copy.get()));
                    cairo_set_source_surface(cairo.get(), surface, 0, 0);
                    cairo_paint(cairo.get());
                }
                cairo_surface_destroy(surface);
                s->view->m_snapshot = std::make_shared<const Image>(std::move(copy), 1.0);
                s->view->setNeedsDisplay();
            }
            if (s->done) {
                s->done();
            }
        },
        shot);
}

void WebView::draw(cairo_t* cairo) {
    if (m_snapshot) {
        const Rect& b = bounds();
        ViewRenderer::drawImage(cairo, *m_snapshot, Rect(b.origin, m_snapshot->size()),
                                ContentMode::ScaleToFill);
    }
}

void WebView::layoutSubviews() {
    if (m_engine) {
        m_engine->resize(bounds().size);
    }
}

void WebView::didMoveToWindow() {
    if (m_engine) {
        // Pumped on the window's loop; pictures refresh only while the page is on screen.
        m_engine->attach(loopOf(*this), window() != nullptr);
    }
}

void WebView::touchesBegan(const TouchList& touches) {
    if (m_engine && !touches.empty()) {
        m_engine->mouse(GDK_BUTTON_PRESS, touches.front()->locationIn(*this));
    }
}

void WebView::touchesMoved(const TouchList& touches) {
    if (m_engine && !touches.empty()) {
        m_engine->mouse(GDK_MOTION_NOTIFY, touches.front()->locationIn(*this));
    }
}

void WebView::touchesEnded(const TouchList& touches) {
    if (m_engine && !touches.empty()) {
        m_engine->mouse(GDK_BUTTON_RELEASE, touches.front()->locationIn(*this));
        refreshSnapshot();
    }
}

}  // namespace oskit::ui
