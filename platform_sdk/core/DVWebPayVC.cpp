#include "platform_sdk/core/DVWebPayVC.h"

#include "oskit/app/Application.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/PercentEscape.h"
#include "oskit/ui/LayoutCallbackView.h"
#include "oskit/ui/Screen.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVSettings.h"

using namespace oskit::ui;

DVWebPayVC::DVWebPayVC() = default;

DVWebPayVC::~DVWebPayVC() {
    if (m_application && m_application == oskit::Application::current()) {
        m_application->removeObserver(m_activeObserver);
    }
    if (m_webView) {
        m_webView->setDelegate(nullptr);
    }
    oskit::nsLogDebug("web销毁了");
}

void DVWebPayVC::viewDidLoad() {
    DVBaseVC::viewDidLoad();
    // Coming back from the payment app is leaving the page.
    m_application = oskit::Application::current();
    if (m_application) {
        DVWebPayVC* page = this;
        m_activeObserver = m_application->addObserver(oskit::AppNotification::DidBecomeActive,
                                                      [page] { page->cancelBtnClick(); });
    }
    view().setBackgroundColor(Color::white());
    webView();
    view().addSubview(m_webView);
    // A window resized or turned while the page is open: the page fills it still.
    if (auto* root = dynamic_cast<LayoutCallbackView*>(&view())) {
        root->onLayout = [weak = weak_from_this()] {
            if (auto self = std::static_pointer_cast<DVWebPayVC>(weak.lock())) {
                self->m_webView->setFrame(self->view().bounds());
            }
        };
    }
    loadUrl();
}

void DVWebPayVC::viewWillAppear(bool animated) {
    DVBaseVC::viewWillAppear(animated);
    m_webView->setFrame(view().bounds());
    DVBaseVC::setTitle(m_title);
}

void DVWebPayVC::setTitle(std::string title) {
    m_title = title;
    DVBaseVC::setTitle(std::move(title));
}

WebView& DVWebPayVC::webView() {
    if (!m_webView) {
        m_webView = std::make_shared<WebView>(view().bounds());
        m_webView->setBackgroundColor(Color::white());
        m_webView->setDelegate(this);
    }
    return *m_webView;
}

ActivityIndicatorView& DVWebPayVC::avi() {
    if (!m_avi) {
        const Size screen = Screen::main().bounds().size;
        m_avi = std::make_shared<ActivityIndicatorView>(
            Rect(screen.width / 2 - 50, screen.height / 2 - 80, 100, 100));
        m_avi->setColor(Color(1, 0, 0, 1));
    }
    return *m_avi;
}

WebRequest DVWebPayVC::request() const {
    if (!m_isGFWXH5) {
        return DVWebFailView::request(m_url);
    }
    // The page's address is escaped as a whole (characters a URL may hold stay), and the payment
    // page wants to see the platform's host as the referrer.
    const std::string escaped = oskit::percentEscaped(m_url, "!#$&'()*+,/:;=?@[]-._~%");
    return WebRequest{escaped, {{"Referer", DVEndpoints::hostScheme()}}, kWeChatTimeout};
}

bool DVWebPayVC::permitsPage(const std::string& url) {
    // The engine's own blank page is no page of the server's.
    return url == "about:blank" || DVSettings::current().permitsUrl(url);
}

void DVWebPayVC::loadUrl() {
    if (!permitsPage(m_url)) {
        // The address comes from the server: a local file, a script or a data page is never
        // opened in the app. The player is told so (loading again would not help), and leaving
        // the page checks the payment as usual.
        oskit::nsLog("DVWebPayVC: the payment page %s is refused", m_url.substr(0, 64).c_str());
        m_failView->showOver(webView(), nullptr);
        return;
    }
    m_failView->hide();
    View& spinner = avi();
    if (spinner.superview() != &view()) {
        view().addSubview(m_avi);
    }
    m_avi->startAnimating();
    webView().loadRequest(request());
}

void DVWebPayVC::cancelBtnClick() {
    if (m_webViewCallBack) {
        // The owner usually pops the page, which may drop the last reference to it.
        auto keep = shared_from_this();
        CallBack callBack = m_webViewCallBack;
        callBack(*this);
    }
}

bool DVWebPayVC::shouldStartLoad(WebView&, const std::string& url) {
    if (permitsPage(url)) {
        return true;
    }
    oskit::nsLog("DVWebPayVC: the page's move to %s is refused", url.substr(0, 64).c_str());
    return false;
}

void DVWebPayVC::didStartLoad(WebView&) {
    oskit::nsLogDebug("开始加载");
}

void DVWebPayVC::didFinishLoad(WebView&) {
    if (m_avi) {
        m_avi->stopAnimating();
    }
    m_failView->hide();
}

void DVWebPayVC::didFailLoad(WebView&, const std::string& error) {
    if (m_avi) {
        m_avi->stopAnimating();
    }
    oskit::nsLog("加载失败 %s", error.c_str());
    m_failView->showOver(webView(), [this] { loadUrl(); });
}
