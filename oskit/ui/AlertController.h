#pragma once

#include <functional>
#include <string>
#include <vector>

#include "oskit/ui/ViewController.h"

namespace oskit::ui {

class Button;
class TextField;

enum class AlertActionStyle { Default, Cancel, Destructive };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::Default;
    std::function<void(const AlertAction&)> handler;
};

// A modal alert (UIAlertController, alert style): title, message and buttons in a box over a dimmed
// screen. Pressing a button dismisses the alert, then runs the action's handler.
class AlertController : public ViewController {
public:
    AlertController(std::string title, std::string message);

    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return m_actions; }
    // Adds a one-line text field under the message (made now, so it can be configured and read
    // before and after the alert is shown).
    void addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return m_textFields; }
    const std::string& message() const { return m_message; }
    // The button of action `index` (after the view loaded), for taps in tests.
    Button* buttonForAction(std::size_t index) const;

protected:
    void loadView() override;

private:
    void press(std::size_t index);

    std::string m_message;
    std::vector<AlertAction> m_actions;
    std::vector<Button*> m_buttons;
    std::vector<std::shared_ptr<TextField>> m_textFields;
};

}  // namespace oskit::ui
