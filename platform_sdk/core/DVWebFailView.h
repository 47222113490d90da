#pragma once

#include <functional>
#include <memory>
#include <string>

#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/web/WebView.h"

// What the SDK's web pages show in place of a page that could not be loaded (refused, broken off,
// answered with an error, or not in after the settings' web-page time-out): a readable message
// over the page and, where loading again can help, a button that does. Never a blank page.
class DVWebFailView : public oskit::ui::View {
public:
    static constexpr const char* kFailedText = "页面加载失败";
    static constexpr const char* kHintText = "请检查网络连接后重试";
    static constexpr const char* kRefusedHintText = "该页面无法在应用内打开";
    static constexpr const char* kRetryText = "重新加载";

    DVWebFailView();

    // Covers `page` with the message; `retry` runs when the player asks to load again (null: no
    // button, for a page that loading again cannot help). Shown again, it replaces the first.
    void showOver(oskit::ui::WebView& page, std::function<void()> retry);
    // Takes the message away (a new load has started).
    void hide();
    bool isShown() const { return superview() != nullptr; }

    oskit::ui::Label& messageL() const { return *m_messageL; }
    oskit::ui::Label& hintL() const { return *m_hintL; }
    oskit::ui::Button& retryBtn() const { return *m_retryBtn; }

    // The page's request with the settings' load time-out.
    static oskit::ui::WebRequest request(const std::string& url);

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<oskit::ui::Label> m_messageL;
    std::shared_ptr<oskit::ui::Label> m_hintL;
    std::shared_ptr<oskit::ui::Button> m_retryBtn;
    std::function<void()> m_retry;
};
