#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/CountDownButton.h"
#include "oskit/ui/TextField.h"

// What the phone binding and unbinding pop-ups share: a titled white card with a close control, an
// SMS-code field with its count-down button and a commit button; their requests' replies are
// toasts on the card. Closing clears the fields and takes the card and its cover off the screen;
// the owner keeps the card to show it again.
class DVSuPhoneView : public oskit::ui::View, public oskit::ui::TextFieldDelegate {
public:
    static constexpr double kWidth = 300;

    oskit::ui::TextField& codeF() const { return *m_codeF; }
    oskit::ui::CountDownButton& codeBtn() const { return *m_codeBtn; }
    oskit::ui::Button& commitBtn() const { return *m_commitBtn; }
    oskit::ui::Button& closeBtn() const { return *m_closeBtn; }

    // Clears the fields, removes the cover the card sits on, then the card.
    void doClose();

    void touchesBegan(const oskit::ui::TouchList&) override { endEditing(); }

protected:
    DVSuPhoneView(const std::string& title, double height);
    // A bordered field at `y` of the card.
    std::shared_ptr<oskit::ui::TextField> addField(const char* placeholder, double y);
    // The code field at `y` and the commit button under it.
    void addCodeRow(double y, const char* commitTitle);
    void setFieldsToClear(std::initializer_list<oskit::ui::TextField*> fields) { m_fields = fields; }
    void toast(const oskit::Value& message);
    // An encoded POST whose reply "a" 1 calls `done`; any other reply toasts its "b", a transport
    // failure "服务器错误". The card is held weakly.
    void post(const std::string& path, const oskit::Value& parameters, std::function<void()> done);

    virtual void onSendCode(oskit::ui::Control&) = 0;
    virtual void onCommit(oskit::ui::Control&) = 0;

private:
    void onClose(oskit::ui::Control&) { doClose(); }

    std::shared_ptr<oskit::ui::TextField> m_codeF;
    std::shared_ptr<oskit::ui::CountDownButton> m_codeBtn;
    std::shared_ptr<oskit::ui::Button> m_commitBtn;
    std::shared_ptr<oskit::ui::Button> m_closeBtn;
    std::vector<oskit::ui::TextField*> m_fields;
};
