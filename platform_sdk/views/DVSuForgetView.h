#pragma once

#include <memory>

#include "oskit/ui/Button.h"
#include "oskit/ui/CountDownButton.h"
#include "oskit/ui/TextField.h"
#include "oskit/ui/View.h"

// The forgot-password form: phone number, new password and SMS code; resets the password with the
// platform itself. Shown over the login card, or by the user centre on a dimming cover that closes
// with it (`isShowCover`). Closing clears its fields; the form is kept and shown again.
class DVSuForgetView : public oskit::ui::View, public oskit::ui::TextFieldDelegate {
public:
    static constexpr const char* kNibName = "DVSuForgetView";
    static constexpr double kWidth = 300;
    static constexpr double kHeight = 310;
    // The form closes this long after an accepted reset.
    static constexpr double kCloseDelay = 0.5;

    DVSuForgetView();

    oskit::ui::TextField& numF() const { return *m_numF; }
    oskit::ui::TextField& pwdF() const { return *m_pwdF; }
    oskit::ui::TextField& codeF() const { return *m_codeF; }
    oskit::ui::CountDownButton& codeBtn() const { return *m_codeBtn; }
    oskit::ui::Button& eyeBtn() const { return *m_eyeBtn; }
    bool isShowCover() const { return m_isShowCover; }
    void setIsShowCover(bool cover) { m_isShowCover = cover; }

    // A reset code to whatever the phone field holds.
    void doSendCode(oskit::ui::Control&);
    // "Sdkhome/forgetpassword": the reply's "b" is always a toast; "a" 1 closes the form 0.5 s later.
    void doCommit(oskit::ui::Control&);
    void showPwdOrHide(oskit::ui::Control&);
    void doClose(oskit::ui::Control&) { doClose(); }
    void doClose();
    bool isOK();

    void touchesBegan(const oskit::ui::TouchList&) override { endEditing(); }
    bool textFieldShouldReturn(oskit::ui::TextField& field) override;

private:
    std::shared_ptr<oskit::ui::TextField> addField(const char* placeholder, double y, bool secure);
    void toast(const std::string& text);

    std::shared_ptr<oskit::ui::TextField> m_numF;
    std::shared_ptr<oskit::ui::TextField> m_pwdF;
    std::shared_ptr<oskit::ui::TextField> m_codeF;
    std::shared_ptr<oskit::ui::CountDownButton> m_codeBtn;
    std::shared_ptr<oskit::ui::Button> m_eyeBtn;
    bool m_isShowCover = false;
};
