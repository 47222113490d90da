#pragma once

#include <memory>

#include "platform_sdk/views/DVAccountPage.h"

// The one-tap page of the login card: an account name proposed by the platform (the player may
// change it), a password of the player's choice, and the agreement box. Hands (user name,
// password) to its owner, which registers the account and logs in with it.
class DVRandomLoginView : public DVAccountPage {
public:
    static constexpr const char* kNibName = "DVRandomLoginView";

    DVRandomLoginView();
    // A page that has asked the platform for an account name (as loading it does).
    static std::shared_ptr<DVRandomLoginView> load();

    oskit::ui::TextField& nameF() const { return *m_nameF; }
    oskit::ui::TextField& pwdF() const { return *m_pwdF; }
    oskit::ui::Button& eyeBtn() const { return *m_eyeBtn; }

    // "login/oneRegister": a reply with "z" 1 puts its "b" into the name field; anything else,
    // a failure included, changes nothing.
    void loadAccountName();
    void doLoginBtnClick(oskit::ui::Control&);
    void showOrHidePwd(oskit::ui::Control&);
    bool isOK();

private:
    std::shared_ptr<oskit::ui::TextField> m_nameF;
    std::shared_ptr<oskit::ui::TextField> m_pwdF;
    std::shared_ptr<oskit::ui::Button> m_eyeBtn;
};
