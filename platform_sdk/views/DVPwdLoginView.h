#pragma once

#include <memory>

#include "platform_sdk/views/DVAccountPage.h"
#include "platform_sdk/views/DVQuickLoginView.h"
#include "platform_sdk/views/DVSuForgetView.h"

// The password page of the login card: user name (pre-filled with the last account), password,
// the box-app and forgotten-password links and the agreement box. Hands (user name, password) to its owner.
class DVPwdLoginView : public DVAccountPage {
public:
    static constexpr const char* kNibName = "DVPwdLoginView";

    DVPwdLoginView();

    oskit::ui::TextField& nameF() const { return *m_nameF; }
    oskit::ui::TextField& pwdF() const { return *m_pwdF; }
    // The card the forgot-password form is placed on.
    void setLoginView(const std::shared_ptr<oskit::ui::View>& view) { m_loginView = view; }

    void loginBtnClick(oskit::ui::Control&);
    // Puts the forgot-password form (made once) on the card.
    void forgetPwd(oskit::ui::Control&);
    DVSuForgetView* forgetView() const { return m_forgetView.get(); }
    // Puts the box-app quick-login page (made once) on the card.
    void boxLogin(oskit::ui::Control&);
    DVQuickLoginView* quickView() const { return m_quickView.get(); }
    // The field checks; the first failure is a toast.
    bool isOK();

private:
    std::shared_ptr<oskit::ui::TextField> m_nameF;
    std::shared_ptr<oskit::ui::TextField> m_pwdF;
    std::shared_ptr<DVSuForgetView> m_forgetView;
    std::shared_ptr<DVQuickLoginView> m_quickView;
    std::weak_ptr<oskit::ui::View> m_loginView;
};
