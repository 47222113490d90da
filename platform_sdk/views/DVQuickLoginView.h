#pragma once

#include <memory>

#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"

// The box-app page of the login card: its button hands over to the platform's box app when it is
// installed (the app answers through DVQuickLogin), else opens the box app's web page in the
// browser with the channel id and says so. Shown over the login card, its back button takes it away again.
class DVQuickLoginView : public oskit::ui::View {
public:
    static constexpr const char* kNibName = "DVQuickLoginView";
    // Toasts on the page when the box app is missing.
    static constexpr const char* kPageOpenedText = "未安装盒子，已打开下载页面";
    static constexpr const char* kNoBrowserText = "未安装盒子，请在浏览器中打开：";

    DVQuickLoginView();

    // Hand-over to the box app or its web page.
    void doBtnClick();
    // The URL the box app is asked to open: "VornBox://quickLogin&<game id>".
    static std::string handOverURL();
    // The box app's web page: "<box page>?ag=<channel id>".
    static std::string fallbackURL();

    oskit::ui::Button& button() const { return *m_button; }
    oskit::ui::Button& backBtn() const { return *m_backBtn; }

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<oskit::ui::Label> m_titleL;
    std::shared_ptr<oskit::ui::Label> m_tipL;
    std::shared_ptr<oskit::ui::Button> m_button;
    std::shared_ptr<oskit::ui::Button> m_backBtn;
};
