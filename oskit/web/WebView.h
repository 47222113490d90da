#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "oskit/ui/Keyboard.h"
#include "oskit/ui/View.h"

namespace oskit::ui {

class WebView;

// A page request (GET): header fields and a time-out of our own (0: none).
struct WebRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers{};
    double timeoutSeconds = 0;
};

// What a web view tells its owner (the web view delegate); every method is optional.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before every navigation of the main frame (links, scripts, redirects): false stops it,
    // which is how screens catch their own URL schemes.
    virtual bool shouldStartLoad(WebView&, const std::string& url) { return true; }
    virtual void didStartLoad(WebView&) {}
    virtual void didFinishLoad(WebView&) {}
    // The page could not be loaded: refused, broken off, stopped by the request's time-out, or
    // answered with an HTTP error status (400 to 599).
    virtual void didFailLoad(WebView&, const std::string& error) {}
    virtual void titleDidChange(WebView&, const std::string& title) {}
    virtual void progressDidChange(WebView&, double progress) {}
};

// The outcome of a script: its value as text (a string as it is, anything else as JSON), or why
// it failed.
struct ScriptResult {
    bool ok = false;
    std::string value;
    std::string error;
};

// A real browser engine in the view tree (WKWebView): WebKitGTK renders the page offscreen; the
// view shows the engine's latest picture of it, taken a few times a second while it is on screen
// and at every frame while the page is used or scrolls, at the screen's pixels per point (the
// page's devicePixelRatio). Input reaches the page as the engine's own events: fingers are touches
// (touchstart, touchmove, touchend in CSS pixels, which are points), and what the page does not
// cancel the engine makes a click for a tap or a scroll for a drag, gliding on after a flick, as
// a phone's browser does; a touch takes the keyboard focus; the wheel scrolls what is under the
// pointer, and typed text and editing keys go to the focused element. Without a display of the
// process the engine gets a private virtual one; where none can be had every load fails at once
// with "no display". Engine events arrive through GLib's main context, which the view pumps from
// its run loop. Subviews lie over the page and cover it at every size.
class WebView : public View, public TextInputClient {
public:
    explicit WebView(Rect frame = {});
    ~WebView() override;

    // Starts the engine once (on a private display when the process has none) and says whether
    // it could. A process that also runs scripts calls it before its first script engine starts:
    // the engine cannot be set up after that.
    static bool isAvailable();

    void setDelegate(WebViewDelegate* delegate) { m_delegate = delegate; }
    void loadRequest(const WebRequest& request);
    void loadURL(const std::string& url) { loadRequest(WebRequest{url, {}, 0}); }
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void reload();
    void stopLoading();
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    void evaluateJavaScript(const std::string& script, std::function<void(const ScriptResult&)> completion);

    std::string title() const;
    std::string url() const;
    double estimatedProgress() const;
    bool isLoading() const;
    // The last picture of the page (null until one was taken).
    const ImagePtr& snapshot() const { return m_snapshot; }
    // Takes a new picture now; `done` runs when it is in.
    void refreshSnapshot(std::function<void()> done = {});
    // Whether the picture shows the page as its last load left it: no load asked for or under way,
    // and a picture taken since the last one ended (true for a view that never loaded, or that has
    // no engine).
    bool showsLoadedPage() const;

    void draw(cairo_t* cairo) override;
    bool drawsContent() const override { return true; }
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;
    bool wheelScrolled(Point location, double deltaX, double deltaY) override;

    // --- typed text, while the view is the first responder
    bool canBecomeFirstResponder() const override { return m_engine != nullptr; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void setMarkedText(const std::string& text, int cursor) override;
    bool hasMarkedText() const override { return !m_markedText.empty(); }
    bool returnPressed() override;
    bool keyPressed(std::int32_t keyCode, std::uint16_t modifiers) override;

protected:
    void layoutSubviews() override;
    void didMoveToWindow() override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    friend class WebEngine;
    void failLoad(const std::string& error);
    // Each of `touches` to the engine as a touch event of `type` (a GdkEventType).
    void sendTouches(const TouchList& touches, int type);

    WebViewDelegate* m_delegate = nullptr;
    std::unique_ptr<class WebEngine> m_engine;
    ImagePtr m_snapshot;
    // The engine's count of ended loads when the picture shown was asked for.
    std::uint64_t m_snapshotAfterLoads = 0;
    // An input method's composition in progress (shown in the page).
    std::string m_markedText;
};

}  // namespace oskit::ui
