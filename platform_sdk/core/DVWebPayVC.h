#pragma once

#include <functional>
#include <memory>
#include <string>

#include "oskit/app/Application.h"
#include "oskit/ui/ActivityIndicatorView.h"
#include "oskit/web/WebView.h"
#include "platform_sdk/core/DVBaseVC.h"
#include "platform_sdk/core/DVWebFailView.h"

// A payment web page inside the SDK. The page tells its owner when the player leaves it (the back
// button, or coming back to the application from the payment app), and the owner checks the
// payment's result. A page that fails to load (or is not in after its time-out) shows why, with a
// button that loads it again.
class DVWebPayVC : public DVBaseVC, public oskit::ui::WebViewDelegate {
public:
    static constexpr double kWeChatTimeout = 60;

    DVWebPayVC();
    ~DVWebPayVC() override;

    bool isGFWXH5() const { return m_isGFWXH5; }
    // A WeChat web payment page: requested with the platform's "Referer" and a 60-second time-out.
    void setIsGFWXH5(bool is) { m_isGFWXH5 = is; }
    const std::string& url() const { return m_url; }
    void setUrl(std::string url) { m_url = std::move(url); }
    using CallBack = std::function<void(DVWebPayVC& page)>;
    void setWebViewCallBack(CallBack callBack) { m_webViewCallBack = std::move(callBack); }

    // Made on first use.
    oskit::ui::WebView& webView();
    oskit::ui::ActivityIndicatorView& avi();
    DVWebFailView& failView() { return *m_failView; }

    // Starts loading the page (with the spinner).
    void loadUrl();
    // The request loadUrl makes for the page.
    oskit::ui::WebRequest request() const;
    // Tells the owner the player left (may happen more than once).
    void cancelBtnClick();
    void popAction() override { cancelBtnClick(); }

    // Shown from the first appearance on (the base controller's title label is made then).
    void setTitle(std::string title) override;

    // Only pages the settings permit (https, or plain http where allowed) load, the first one and
    // every move of the page alike.
    static bool permitsPage(const std::string& url);
    bool shouldStartLoad(oskit::ui::WebView&, const std::string& url) override;
    void didStartLoad(oskit::ui::WebView&) override;
    void didFinishLoad(oskit::ui::WebView&) override;
    void didFailLoad(oskit::ui::WebView&, const std::string& error) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    bool m_isGFWXH5 = false;
    std::string m_url;
    CallBack m_webViewCallBack;
    std::shared_ptr<oskit::ui::WebView> m_webView;
    std::shared_ptr<oskit::ui::ActivityIndicatorView> m_avi;
    std::shared_ptr<DVWebFailView> m_failView = std::make_shared<DVWebFailView>();
    // The application whose became-active notification this page observes (none without one).
    oskit::Application* m_application = nullptr;
    std::uint64_t m_activeObserver = 0;
    std::string m_title;
};
