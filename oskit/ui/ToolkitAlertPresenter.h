#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "oskit/app/AlertPresenter.h"

namespace oskit::ui {

class AlertController;
class Window;

// The application's alerts as toolkit alerts over the game, one at a time in the order presented,
// each over the window's top-most controller. Nothing blocks: the button callback runs when the
// user presses a button.
class ToolkitAlertPresenter final : public AlertPresenter {
public:
    explicit ToolkitAlertPresenter(Window& window);
    ~ToolkitAlertPresenter() override;

    void present(Alert alert) override;
    void dismissAll() override;

private:
    void showNext();

    Window& m_window;
    std::deque<Alert> m_queue;
    std::shared_ptr<AlertController> m_showing;
    std::uint64_t m_epoch = 0;
    std::shared_ptr<ToolkitAlertPresenter*> m_self;
};

}  // namespace oskit::ui
