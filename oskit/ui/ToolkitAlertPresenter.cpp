/*
 * Queues alerts and shows them one at a time as AlertControllers presented over the window's top
 * view controller. Each button callback clears the showing slot, runs the alert's handler with the
 * button index, then shows the next alert. A shared pointer-to-this, nulled in the destructor,
 * lets callbacks detect that the presenter is gone, and an epoch bumped by dismissAll turns
 * callbacks of dismissed alerts into no-ops.
 */
#include "oskit/ui/ToolkitAlertPresenter.h"

#include "oskit/ui/AlertController.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

ToolkitAlertPresenter::ToolkitAlertPresenter(Window& window)
    : m_window(window), m_self(std::make_shared<ToolkitAlertPresenter*>(this)) {}

ToolkitAlertPresenter::~ToolkitAlertPresenter() {
    *m_self = nullptr;
}

void ToolkitAlertPresenter::present(Alert alert) {
    m_queue.push_back(std::move(alert));
    if (!m_showing) {
        showNext();
    }
}

void ToolkitAlertPresenter::dismissAll() {
    m_queue.clear();
    ++m_epoch;
    if (m_showing) {
        // The slot is emptied before dismiss runs, so anything dismissal triggers already sees no
        // alert showing.
        auto showing = std::move(m_showing);
        showing->dismiss(false);
    }
}

void ToolkitAlertPresenter::showNext() {
    ViewController* top = m_window.topViewController();
    // With no top controller the alert stays queued until the next present call.
    if (m_queue.empty() || !top) {
        return;
    }
    Alert alert = std::move(m_queue.front());
    m_queue.pop_front();
    auto controller = std::make_shared<AlertController>(alert.title, alert.message);
    std::vector<std::string> titles = alert.buttons;
    // An alert with no buttons gets a single "OK", reported to its handler as index 0.
    if (titles.empty()) {
        titles.push_back("OK");
    }
    auto onButton = std::make_shared<std::function<void(int)>>(std::move(alert.onButton));
    const std::uint64_t epoch = m_epoch;
    std::weak_ptr<ToolkitAlertPresenter*> self = m_self;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        controller->addAction(
            AlertAction{titles[i], AlertActionStyle::Default, [self, onButton, epoch, i](const AlertAction&) {
                            auto presenter = self.lock();
                            if (!presenter || !*presenter || (*presenter)->m_epoch != epoch) {
                                return;
                            }
                            (*presenter)->m_showing.reset();
                            if (*onButton) {
                                (*onButton)(static_cast<int>(i));
                            }
                            // The handler may have destroyed the presenter, so the pointer is
                            // checked again before moving on.
                            if (*presenter) {
                                (*presenter)->showNext();
                            }
                        }});
    }
    m_showing = controller;
    // When presentation fails, the alert is already off the queue and is dropped. The slot is
    // cleared so that the next present shows the next alert.
    if (!top->present(controller, true)) {
        m_showing.reset();
    }
}

}  // namespace oskit::ui
