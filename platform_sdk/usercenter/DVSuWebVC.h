#pragma once

#include <memory>
#include <string>

#include "oskit/ui/Button.h"
#include "oskit/ui/ViewController.h"
#include "oskit/web/WebView.h"
#include "platform_sdk/core/DVSuWebPage.h"
#include "platform_sdk/core/DVWebFailView.h"

// The SDK's web page in a navigation stack: a titled page with a back button that walks the page's
// history first, and on request a button that opens the page in the browser. As the root of a
// user-centre tab its back button closes the user centre (and shows the floating button again);
// pushed by another screen it pops. Links asking for the box app's page ("dolvex://rw") are not
// loaded: the box page address of the login reply opens instead. A page that fails to load (or is
// not in after the load time-out) shows why, with a button that loads it again.
class DVSuWebVC : public oskit::ui::ViewController, public DVSuWebPage, public oskit::ui::WebViewDelegate {
public:
    static constexpr const char* kStoryboard = "DVSuTabBarVC";
    static constexpr const char* kIdentifier = "DVSuWebVC";
    static constexpr const char* kBoxPageMarker = "dolvex://rw";

    // Registers the scene "DVSuWebVC" of the storyboard "DVSuTabBarVC" and the floating button's
    // user centre (the tab bar). The program calls it once at start (tests too).
    static void registerInterfaces();

    DVSuWebVC();
    ~DVSuWebVC() override;

    void applyOptions(const DVSuWebPageOptions& options) override;
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& url() const { return m_url; }
    void setUrl(std::string url) { m_url = std::move(url); }
    bool isShowSuperVc() const { return m_isShowSuperVc; }
    void setIsShowSuperVc(bool is) { m_isShowSuperVc = is; }
    bool isShowMore() const { return m_isShowMore; }
    void setIsShowMore(bool is) { m_isShowMore = is; }

    // Made on first use.
    oskit::ui::WebView& webView();
    oskit::ui::Button& backBtn();
    oskit::ui::Button& moreBtn();
    DVWebFailView& failView() { return *m_failView; }
    // Loads the address the page was opened with.
    void loadPage();

    // Back one page in the web history; else pop (pushed) or close the user centre (tab root).
    void goBack();
    // Opens the address the page was opened with in the browser.
    void goToSafari();

    bool shouldStartLoad(oskit::ui::WebView&, const std::string& url) override;
    void didStartLoad(oskit::ui::WebView&) override;
    void didFinishLoad(oskit::ui::WebView&) override;
    void didFailLoad(oskit::ui::WebView&, const std::string& error) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void initUI();
    void layoutWebView();
    void onBack(oskit::ui::Control&) { goBack(); }
    void onMore(oskit::ui::Control&) { goToSafari(); }

    std::string m_name;
    std::string m_url;
    bool m_isShowSuperVc = false;
    bool m_isShowMore = false;
    std::shared_ptr<oskit::ui::WebView> m_webView;
    std::shared_ptr<oskit::ui::Button> m_backBtn;
    std::shared_ptr<oskit::ui::Button> m_moreBtn;
    std::shared_ptr<DVWebFailView> m_failView = std::make_shared<DVWebFailView>();
};
