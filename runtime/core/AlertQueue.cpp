#include "runtime/core/AlertQueue.h"

#include "oskit/app/AlertPresenter.h"
#include "runtime/core/Localization.h"

#include <deque>

namespace tavix {

namespace {

struct AlertState {
    oskit::AlertPresenter* presenter = nullptr;
    std::deque<std::string> texts;
    bool showing = false;
};

AlertState& state() {
    static AlertState alerts;
    return alerts;
}

}  // namespace

void setAlertPresenter(oskit::AlertPresenter* presenter) {
    AlertState& alerts = state();
    alerts.presenter = presenter;
    // A text queued before the host had a presenter is shown now rather than blocking the queue.
    if (!alerts.showing) {
        presentNextAlert();
    }
}

void showAlert(const std::string& text) {
    AlertState& alerts = state();
    alerts.texts.push_back(text);
    if (alerts.texts.size() == 1) {
        presentNextAlert();
    }
}

void presentNextAlert() {
    AlertState& alerts = state();
    if (alerts.texts.empty() || !alerts.presenter) {
        return;
    }
    oskit::Alert alert;
    alert.message = alerts.texts.front();
    alert.buttons.push_back(localizedString("Cancel"));
    alert.onButton = [](int) { onAlertDismissed(); };
    alerts.showing = true;
    alerts.presenter->present(std::move(alert));
}

void onAlertDismissed() {
    AlertState& alerts = state();
    if (!alerts.texts.empty()) {
        alerts.texts.pop_front();
    }
    alerts.showing = false;
    presentNextAlert();
}

void dismissAllAlerts() {
    AlertState& alerts = state();
    if (alerts.showing && alerts.presenter) {
        alerts.presenter->dismissAll();
    }
    // Emptied even when nothing is shown: texts queued without a presenter would otherwise keep
    // every later alert from being shown.
    alerts.texts.clear();
    alerts.showing = false;
}

void updateAlerts() {}

}  // namespace tavix
