#pragma once

#include <functional>
#include <memory>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/TextField.h"
#include "oskit/ui/ViewController.h"

// A direct login against the game operator's server with a user name and a password
// ("/v1/user/login?"), in place of the channel login. On any reply it posts "loginCallBack" (the
// delegate then hands the login to the game), stores the token and user id after a success, and
// closes with everything presented with it. A host presents it modally; nothing in the app does.
class Login : public oskit::ui::ViewController, public oskit::ui::TextFieldDelegate {
public:
    using Success = std::function<void(const oskit::Value& reply)>;
    using Failure = std::function<void(const oskit::Value& error)>;
    // How the view reaches the operator's server and the shell's stored state.
    struct Services {
        // Posts the private parameters to the path; the reply {code, msg, data, time} or the
        // failure arrives on the main queue.
        std::function<void(const std::string& path, const oskit::Value& params, Success, Failure)> post;
        // Stores a text under a key of the shell's persistent state (Absent removes it).
        std::function<void(const std::string& key, const oskit::Value& value)> store;
    };
    // The app's services (the operator's server client and the shell's state); a test may put its
    // own in place (empty Services restores the app's).
    static void setServices(Services services);
    static const Services& services();

    std::shared_ptr<oskit::ui::TextField> UsernameField;
    std::shared_ptr<oskit::ui::TextField> PasswrodField;
    std::shared_ptr<oskit::ui::Button> BtnLogin;

    void LoginBtnOnclick(oskit::ui::Control&);
    void showAlertControllerWithMessage(const std::string& message);

    // The panel holding the fields and the button.
    oskit::ui::View* panel() const { return m_panel.get(); }

    static constexpr const char* kPath = "/v1/user/login?";

    bool textFieldShouldBeginEditing(oskit::ui::TextField&) override { return true; }
    bool textFieldShouldReturn(oskit::ui::TextField& field) override;
    void textFieldDidBeginEditing(oskit::ui::TextField&) override;
    bool textFieldShouldClear(oskit::ui::TextField&) override;

protected:
    void viewDidLoad() override;

private:
    void replied(const oskit::Value& reply);
    void closePresentedChain();

    std::shared_ptr<oskit::ui::View> m_panel;
};
