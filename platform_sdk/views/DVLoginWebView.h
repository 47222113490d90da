#pragma once

#include <memory>
#include <string>

#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/web/WebView.h"
#include "platform_sdk/core/DVWebFailView.h"

// A web page inside the login card (or over another form): a title bar with a back button, the
// page, and an optional button that opens the page in the browser. The owner sets the name, the
// address and the button's visibility, then adds the view; back removes it. A page that fails to
// load (or is not in after the load time-out) shows why, with a button that loads it again.
class DVLoginWebView : public oskit::ui::View, public oskit::ui::WebViewDelegate {
public:
    static constexpr const char* kNibName = "DVLoginWebView";

    DVLoginWebView();
    ~DVLoginWebView() override;

    const std::string& name() const { return m_name; }
    void setName(std::string name);
    const std::string& url() const { return m_url; }
    // Loads the address into the page.
    void setUrl(std::string url);
    bool isShowMore() const { return m_isShowMore; }
    void setIsShowMore(bool show);

    // Removes the page from its superview.
    void goBack();
    // Opens the address in the browser when it is a URL; otherwise nothing.
    void doMoreBtnClick();

    oskit::ui::WebView& webView() const { return *m_webView; }
    oskit::ui::Label& titleL() const { return *m_titleL; }
    oskit::ui::Button& moreBtn() const { return *m_moreBtn; }
    oskit::ui::Button& backBtn() const { return *m_backBtn; }
    DVWebFailView& failView() const { return *m_failView; }

    bool shouldStartLoad(oskit::ui::WebView&, const std::string& url) override;
    void didStartLoad(oskit::ui::WebView&) override;
    void didFinishLoad(oskit::ui::WebView&) override;
    void didFailLoad(oskit::ui::WebView&, const std::string& error) override;

protected:
    void layoutSubviews() override;

private:
    std::string m_name;
    std::string m_url;
    bool m_isShowMore = false;
    std::shared_ptr<oskit::ui::View> m_bar;
    std::shared_ptr<oskit::ui::Label> m_titleL;
    std::shared_ptr<oskit::ui::Button> m_backBtn;
    std::shared_ptr<oskit::ui::Button> m_moreBtn;
    std::shared_ptr<oskit::ui::WebView> m_webView;
    std::shared_ptr<DVWebFailView> m_failView;
};
