#pragma once

#include <string>

namespace oskit {
class AlertPresenter;
}

namespace tavix {

// The runtime's queue of alert dialogs: one on screen at a time, the next shown when it is
// dismissed. Main thread only.

// The presenter the host provides; null shows nothing (texts stay queued). Not owned.
void setAlertPresenter(oskit::AlertPresenter* presenter);

// Queues the text; shows it at once when nothing else is waiting.
void showAlert(const std::string& text);
// Shows the first queued text, when there is one.
void presentNextAlert();
// The shown alert's button was pressed: drop its text and show the next.
void onAlertDismissed();
// Takes the shown alert away and forgets every queued text.
void dismissAllAlerts();
// Called every frame; alerts need no per-frame work.
void updateAlerts();

}  // namespace tavix
