#pragma once

#include <functional>
#include <string>
#include <vector>

namespace oskit {

// Shows native alert dialogs. present() does not block the run loop; the button callback runs on
// the main run loop when the user presses a button.
struct Alert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    std::function<void(int buttonIndex)> onButton;
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void present(Alert alert) = 0;
    // Removes every alert without calling its button callback.
    virtual void dismissAll() = 0;
};

// Records alerts instead of showing them (headless runs and tests). One alert is "on screen" at a
// time, as presented; press() answers it.
class RecordingAlertPresenter final : public AlertPresenter {
public:
    void present(Alert alert) override;
    void dismissAll() override;

    bool isShowing() const { return !m_showing.empty(); }
    const Alert& top() const { return m_showing.back(); }
    // Every alert ever presented, in order (message texts), for assertions.
    const std::vector<std::string>& history() const { return m_history; }
    // Presses a button of the top alert: it is removed, then its callback runs.
    void press(int buttonIndex);

private:
    std::vector<Alert> m_showing;
    std::vector<std::string> m_history;
};

}  // namespace oskit
