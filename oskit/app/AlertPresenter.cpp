/*
 * Keeps presented alerts as a stack whose newest is the one on top, and their messages in a
 * history that dismissAll() leaves untouched.
 */
#include "oskit/app/AlertPresenter.h"

namespace oskit {

void RecordingAlertPresenter::present(Alert alert) {
    m_history.push_back(alert.message);
    m_showing.push_back(std::move(alert));
}

void RecordingAlertPresenter::dismissAll() { m_showing.clear(); }

void RecordingAlertPresenter::press(int buttonIndex) {
    if (m_showing.empty()) {
        return;
    }
    // Removed before its callback runs, so the callback may present another alert, which then
    // becomes the top.
    Alert alert = std::move(m_showing.back());
    m_showing.pop_back();
    if (alert.onButton) {
        alert.onButton(buttonIndex);
    }
}

}  // namespace oskit
