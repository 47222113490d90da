/*
 * Shows a WebKitGTK page as a view, through a WebEngine made only when the engine can start; each
 * method checks m_engine and otherwise gives an empty, false or "no display" answer. Loads go to
 * WebKit with the engine's bookkeeping (loadAsked, armTimeout), which showsLoadedPage later reads.
 * Scripts and snapshots finish in GLib callbacks that carry the engine's liveness and run nothing
 * once it is gone. draw paints only the last snapshot. Touches, wheel, keys and input-method text
 * are turned into the engine's calls, with SDL key codes and modifiers mapped to GDK ones.
 */
#include "oskit/web/WebView.h"

#include <SDL_keycode.h>
#include <cairo.h>

#include <array>
#include <cmath>

#include "oskit/ui/ViewRenderer.h"
#include "oskit/ui/Window.h"
#include "oskit/web/WebEngine.h"

namespace oskit::ui {

namespace {

// Editing and moving keys, as the engine names them.
constexpr std::array<std::pair<std::int32_t, unsigned>, 16> kKeys{{
    {SDLK_BACKSPACE, GDK_KEY_BackSpace},
    {SDLK_DELETE, GDK_KEY_Delete},
    {SDLK_LEFT, GDK_KEY_Left},
    {SDLK_RIGHT, GDK_KEY_Right},
    {SDLK_UP, GDK_KEY_Up},
    {SDLK_DOWN, GDK_KEY_Down},
    {SDLK_HOME, GDK_KEY_Home},
    {SDLK_END, GDK_KEY_End},
    {SDLK_PAGEUP, GDK_KEY_Page_Up},
    {SDLK_PAGEDOWN, GDK_KEY_Page_Down},
    {SDLK_RETURN, GDK_KEY_Return},
    {SDLK_KP_ENTER, GDK_KEY_KP_Enter},
    {SDLK_TAB, GDK_KEY_Tab},
    {SDLK_ESCAPE, GDK_KEY_Escape},
    {SDLK_INSERT, GDK_KEY_Insert},
    {SDLK_SPACE, GDK_KEY_space},
}};

// Only Shift, Ctrl and Alt carry over (Alt as MOD1); any other modifier bit is dropped. Shift+Ctrl
// gives GDK_SHIFT_MASK | GDK_CONTROL_MASK.
unsigned gdkModifiers(std::uint16_t modifiers) {
    unsigned state = 0;
    if (modifiers & KMOD_SHIFT) {
        state |= GDK_SHIFT_MASK;
    }
    if (modifiers & KMOD_CTRL) {
        state |= GDK_CONTROL_MASK;
    }
    if (modifiers & KMOD_ALT) {
        state |= GDK_MOD1_MASK;
    }
    return state;
}

}  // namespace

bool WebView::isAvailable() {
    return WebEngine::initialize();
}

// Where no snapshot is drawn, the white background is what shows.
WebView::WebView(Rect frame) : View(frame) {
    setBackgroundColor(Color::white());
    if (WebEngine::initialize()) {
        m_engine = std::make_unique<WebEngine>(*this);
        // Not yet in a window, so pictures are not refreshed; didMoveToWindow attaches again once
        // there is one.
        m_engine->attach(WebEngine::loopOf(*this), false);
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
        // Posted rather than called at once, so the delegate hears of the failure after
        // loadRequest returns; the weak pointer keeps a view destroyed in between from being
        // called.
        WebEngine::loopOf(*this).post([alive = std::weak_ptr<View>(weak_from_this()), this] {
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
                // Replacing means a name given twice keeps its last value.
                soup_message_headers_replace(headers, name.c_str(), value.c_str());
            }
        }
    }
    // Marked before the load starts, so showsLoadedPage is false in the gap before the engine
    // reports a start.
    m_engine->loadAsked();
    webkit_web_view_load_request(m_engine->view(), r);
    g_object_unref(r);
    m_engine->armTimeout(request.timeoutSeconds);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    if (!m_engine) {
        // With no engine, the empty request takes loadRequest's "no display" path.
        loadRequest({});
        return;
    }
    m_engine->loadAsked();
    // An empty base URL is passed as null.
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
    // A page with no title (or no engine) gives "".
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

bool WebView::showsLoadedPage() const {
    // All four must hold. Example: three loads have ended but the picture shown was asked for
    // after two, so this stays false until a picture asked for after the third is in.
    return !m_engine || (!m_engine->loadAskedNotStarted() && !isLoading() && m_engine->shotsInFlight() == 0 &&
                         m_snapshotAfterLoads == m_engine->loadsEnded());
}

namespace {

// Carries a completion through a GLib callback, with the engine's liveness.
template <class T>
struct Pending {
    // Expires with the engine, after which the callback must not touch the view.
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
    // Owned by the callback from here: it takes the pointer back into a unique_ptr, so it is freed
    // on every path, a cancelled one included.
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
                // A value with no JSON form (such as undefined) gives no text, and reads as
                // "undefined".
                out.value = text ? text : "undefined";
                g_free(text);
                g_object_unref(value);
            } else {
                // The message is copied into the result before the error is freed below.
                out.error = error ? error->message : "failed";
            }
            const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (error) {
                g_error_free(error);
            }
            // A cancelled call (through the engine's cancellable) or a dead engine runs no
            // completion, so `completion` may never be called.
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
        std::uint64_t loadsEnded;
    };
    // The count of ended loads is taken when the picture is asked for: a load that ends while it
    // is in flight is not counted as shown.
    auto* shot = new Shot{m_engine->alive(), this, std::move(done), m_engine->loadsEnded()};
    // Paired with snapshotDone in the callback; showsLoadedPage is false while any shot is in
    // flight.
    m_engine->snapshotStarted();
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
            // With the engine gone, the surface is freed and `done` does not run.
            if (s->alive.expired()) {
                if (surface) {
                    cairo_surface_destroy(surface);
                }
                return;
            }
            // Called even when no surface came, so the count of shots in flight falls back; `done`
            // also runs after a failed shot.
            s->view->m_engine->snapshotDone();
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
                // Taken at the engine's pixels per point: drawn at the page's size in points.
                s->view->m_snapshot =
                    std::make_shared<const Image>(std::move(copy), s->view->m_engine->pixelRatio());
                // Only a picture that arrived moves this count; a failed shot leaves
                // showsLoadedPage as it was.
                s->view->m_snapshotAfterLoads = s->loadsEnded;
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
        // Drawn from the bounds' origin at the image's own size in points, not stretched to the
        // bounds; any space past it shows the background.
        ViewRenderer::drawImage(cairo, *m_snapshot, Rect(b.origin, m_snapshot->size()),
                                ContentMode::ScaleToFill);
    }
}

void WebView::layoutSubviews() {
    if (m_engine) {
        m_engine->resize(bounds().size);
    }
    // What the owner lays over the page (a notice of its own in place of it) covers it.
    for (const auto& subview : subviews()) {
        subview->setFrame(bounds());
    }
}

void WebView::didMoveToWindow() {
    if (m_engine) {
        // Pumped on the window's loop; pictures refresh only while the page is on screen.
        m_engine->attach(WebEngine::loopOf(*this), window() != nullptr);
        if (!window()) {
            // Fingers still down when the view leaves its window are cancelled, so the page does
            // not hold touches that will never end.
            m_engine->cancelTouches();
        }
    }
}

void WebView::sendTouches(const TouchList& touches, int type) {
    for (const ViewTouch* touch : touches) {
        const Point at = touch->locationIn(*this);
        // m_engine is not checked here; each caller checks it first.
        m_engine->touch(static_cast<GdkEventType>(type), touch->id, at, touch->timestamp);
    }
}

void WebView::touchesBegan(const TouchList& touches) {
    if (m_engine && !touches.empty()) {
        // Focus comes before the touch is sent, and only when there is a finger.
        becomeFirstResponder();
        sendTouches(touches, GDK_TOUCH_BEGIN);
    }
}

void WebView::touchesMoved(const TouchList& touches) {
    if (m_engine) {
        sendTouches(touches, GDK_TOUCH_UPDATE);
    }
}

void WebView::touchesEnded(const TouchList& touches) {
    if (m_engine) {
        sendTouches(touches, GDK_TOUCH_END);
    }
}

void WebView::touchesCancelled(const TouchList& touches) {
    if (m_engine) {
        sendTouches(touches, GDK_TOUCH_CANCEL);
    }
}

bool WebView::wheelScrolled(Point location, double deltaX, double deltaY) {
    if (!m_engine) {
        return false;
    }
    // The wheel is taken even when nothing on the page can scroll.
    m_engine->wheel(location, deltaX, deltaY);
    // The page decides what scrolls; it keeps the wheel from what lies around it.
    return true;
}

void WebView::didBecomeFirstResponder() {
    if (m_engine) {
        m_engine->focus(true);
    }
}

void WebView::didResignFirstResponder() {
    if (m_engine) {
        if (!m_markedText.empty()) {
            // An open composition is emptied before focus leaves, so none is left standing in the
            // page.
            m_engine->compose("", 0);
        }
        m_engine->focus(false);
    }
    m_markedText.clear();
}

void WebView::insertText(const std::string& text) {
    if (m_engine) {
        // A composition ends in what it committed; plain typing reaches the page key by key.
        m_markedText.empty() ? m_engine->typeText(text) : m_engine->commitComposition(text);
    }
    // Cleared even without an engine, so hasMarkedText turns false after any commit.
    m_markedText.clear();
}

void WebView::deleteBackward() {
    if (m_engine) {
        // Sent as a Backspace key with no modifiers.
        m_engine->key(GDK_KEY_BackSpace, 0);
    }
}

void WebView::setMarkedText(const std::string& text, int cursor) {
    m_markedText = text;
    if (m_engine) {
        m_engine->compose(text, cursor);
    }
}

bool WebView::returnPressed() {
    if (m_engine) {
        m_engine->key(GDK_KEY_Return, 0);
    }
    // Tells the caller whether the page took the key.
    return m_engine != nullptr;
}

bool WebView::keyPressed(std::int32_t keyCode, std::uint16_t modifiers) {
    if (!m_engine) {
        return false;
    }
    const unsigned state = gdkModifiers(modifiers);
    // A linear search over the 16 keys in kKeys.
    for (const auto& [sdl, keyval] : kKeys) {
        if (sdl == keyCode) {
            // Space is typed text unless it comes with a modifier.
            if (keyCode == SDLK_SPACE && (state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) == 0) {
                return false;
            }
            m_engine->key(keyval, state);
            return true;
        }
    }
    // Printable keys arrive as text; with Ctrl or Alt they are the page's shortcuts (select all, copy).
    if (keyCode > 0 && keyCode < 0x7f && (state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) {
        m_engine->key(static_cast<unsigned>(keyCode), state);
        return true;
    }
    return false;
}

}  // namespace oskit::ui
