/*
 * Hosts a web page inside the user centre's navigation stack. The root is a layout-callback view
 * whose resizes re-fit the web view, which is made on first use. viewDidLoad builds the back
 * button, the title, the web view and the optional browser button, then starts the load. As the
 * web view's delegate, the controller diverts box-page links, hides the failure overlay when a
 * load finishes and shows it with a reload action when a load fails. Back presses walk the web
 * history first, then pop the page or close the user centre.
 */
#include "platform_sdk/usercenter/DVSuWebVC.h"

#include "oskit/app/UrlOpener.h"
#include "oskit/foundation/Log.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/LayoutCallbackView.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/usercenter/DVSuTabBarVC.h"
#include "platform_sdk/usercenter/DVSuWelfareVC.h"
#include "platform_sdk/usercenter/DVUserCentreExit.h"

using namespace oskit::ui;

// One call registers this page and, through the welfare tab, that tab's child scenes too.
void DVSuWebVC::registerInterfaces() {
    InterfaceRegistry::shared().registerController(kStoryboard, kIdentifier,
                                                   [] { return std::make_shared<DVSuWebVC>(); });
    DVSuWelfareVC::registerInterfaces();
    // The floating button opens the tabbed user centre.
    DVSuTabBarVC::registerInterfaces();
}

DVSuWebVC::DVSuWebVC() = default;

// The web view is held by a shared pointer and by its superview, so it can outlive this
// controller; clearing the delegate keeps it from calling back into this object.
DVSuWebVC::~DVSuWebVC() {
    if (m_webView) {
        m_webView->setDelegate(nullptr);
    }
}

void DVSuWebVC::applyOptions(const DVSuWebPageOptions& options) {
    m_name = options.name;
    m_url = options.url;
    m_isShowSuperVc = options.isShowSuperVc;
    m_isShowMore = options.isShowMore;
}

// The first call sizes it to the root view's current bounds. Later bounds changes are applied by
// layoutWebView.
WebView& DVSuWebVC::webView() {
    if (!m_webView) {
        m_webView = std::make_shared<WebView>(view().bounds());
        m_webView->setBackgroundColor(Color::white());
        m_webView->setDelegate(this);
    }
    return *m_webView;
}

Button& DVSuWebVC::backBtn() {
    if (!m_backBtn) {
        m_backBtn = std::make_shared<Button>(Rect(0, 0, 25, 25));
        m_backBtn->setImage(UIImageDVColor::sdkImageNamed("DV_nav_back.png"));
        m_backBtn->addTarget(this, &DVSuWebVC::onBack, TouchUpInside);
    }
    return *m_backBtn;
}

Button& DVSuWebVC::moreBtn() {
    if (!m_moreBtn) {
        m_moreBtn = std::make_shared<Button>(Rect(0, 0, 25, 25));
        m_moreBtn->setImage(UIImageDVColor::sdkImageNamed("dv_tab_webMore.png"));
        m_moreBtn->addTarget(this, &DVSuWebVC::onMore, TouchUpInside);
    }
    return *m_moreBtn;
}

void DVSuWebVC::loadView() {
    // Sized to the window when there is one, else to the main screen, before any layout runs.
    auto root = std::make_shared<LayoutCallbackView>(window() ? window()->bounds() : Screen::main().bounds());
    // A window resized or turned while the page is open: the page fills it still. The view may
    // outlive its controller inside a transition.
    root->onLayout = [weak = weak_from_this()] {
        if (auto self = std::static_pointer_cast<DVSuWebVC>(weak.lock())) {
            self->layoutWebView();
        }
    };
    setView(root);
}

void DVSuWebVC::layoutWebView() {
    if (m_webView) {
        m_webView->setFrame(view().bounds());
    }
}

void DVSuWebVC::viewDidLoad() {
    ViewController::viewDidLoad();
    initUI();
}

void DVSuWebVC::initUI() {
    view().setBackgroundColor(Color::white());
    // Called for its side effect: it creates m_backBtn, which the next line wraps in a bar item.
    backBtn();
    navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(m_backBtn));
    setTitle(m_name);
    view().addSubview(webView().shared_from_this());
    // The web view is added before the load starts. loadPage would also create it if it did not
    // exist yet.
    loadPage();
    if (m_isShowMore) {
        moreBtn();
        navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(m_moreBtn));
    }
}

void DVSuWebVC::loadPage() {
    // Each load, including the fail view's retry, first removes any earlier error overlay.
    m_failView->hide();
    webView().loadRequest(DVWebFailView::request(m_url));
}

void DVSuWebVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Re-fits the web view in case the root's bounds changed while another page was on top.
    layoutWebView();
}

void DVSuWebVC::goBack() {
    // Web history comes first: while there is a page to go back to, the controller stays on
    // screen.
    if (m_webView && m_webView->canGoBack()) {
        m_webView->goBack();
        return;
    }
    NavigationController* navigation = navigationController();
    // With isShowSuperVc set, the page was pushed over another screen, so popping returns there.
    if (m_isShowSuperVc && navigation) {
        navigation->popViewController(true);
        return;
    }
    // The root of the user centre: leaving it closes the user centre.
    DVUserCentreExit::closeFrom(*this);
}

void DVSuWebVC::goToSafari() {
    oskit::UrlOpener::shared().openURL(m_url);
}

bool DVSuWebVC::shouldStartLoad(WebView&, const std::string& url) {
    if (url.find(kBoxPageMarker) == std::string::npos) {
        return true;
    }
    // The platform's pages ask for the box app's page this way; it opens outside the page.
    const oskit::Value box = ShareVale::sharedInstance()->iosWapBoxUrl;
    // Without a non-empty box address, the link is simply dropped.
    if (box.isString() && !box.string().empty()) {
        oskit::UrlOpener::shared().openURL(box.string());
    }
    return false;
}

void DVSuWebVC::didStartLoad(WebView&) {
    oskit::nsLogDebug("开始加载");
}

void DVSuWebVC::didFinishLoad(WebView&) {
    m_failView->hide();
}

void DVSuWebVC::didFailLoad(WebView&, const std::string& error) {
    oskit::nsLog("加载失败 %s", error.c_str());
    // The overlay covers the web view. Its retry calls loadPage, which hides the overlay again.
    m_failView->showOver(*m_webView, [this] { loadPage(); });
}
