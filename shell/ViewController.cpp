/*
 * Root controller whose view is the one it was given, or the base class's own view when that is
 * null.
 */
#include "shell/ViewController.h"

ViewController::ViewController(std::shared_ptr<oskit::ui::View> eaglView) : m_eaglView(std::move(eaglView)) {}

void ViewController::loadView() {
    if (m_eaglView) {
        setView(m_eaglView);
    } else {
        oskit::ui::ViewController::loadView();
    }
}
