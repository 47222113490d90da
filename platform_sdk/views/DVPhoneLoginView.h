#pragma once

#include <memory>

#include "oskit/ui/CountDownButton.h"
#include "platform_sdk/views/DVAccountPage.h"

// The phone page of the login card: phone number, SMS code with its count-down button, and the
// agreement box. Hands (phone number, code) to its owner.
class DVPhoneLoginView : public DVAccountPage {
public:
    static constexpr const char* kNibName = "DVPhoneLoginView";

    DVPhoneLoginView();

    oskit::ui::TextField& phoneF() const { return *m_phoneF; }
    oskit::ui::TextField& codeF() const { return *m_codeF; }
    oskit::ui::CountDownButton& codeBtn() const { return *m_codeBtn; }

    void loginBtnClick(oskit::ui::Control&);
    // Asks for a login code, once the number has 11 characters.
    void getCode(oskit::ui::Control&);
    bool isOK();

private:
    std::shared_ptr<oskit::ui::TextField> m_phoneF;
    std::shared_ptr<oskit::ui::TextField> m_codeF;
    std::shared_ptr<oskit::ui::CountDownButton> m_codeBtn;
};
