/*
 * Colours the navigation bar once the view has loaded and hands every rotation question to the top
 * controller. The base class's answers are used only while the stack is empty.
 */
#include "platform_sdk/core/DVBaseNav.h"

using namespace oskit::ui;

void DVBaseNav::viewDidLoad() {
    DVNavigationController::viewDidLoad();
    initView();
}

void DVBaseNav::initView() {
    navigationBar().setTintColor(Color::black());
    navigationBar().setBarTintColor(Color::white());
}

bool DVBaseNav::shouldAutorotate() const {
    const ViewController* top = topViewController();
    // A null top controller means an empty stack, the only case that uses this controller's own
    // answer.
    return top ? top->shouldAutorotate() : DVNavigationController::shouldAutorotate();
}

int DVBaseNav::supportedInterfaceOrientations() const {
    const ViewController* top = topViewController();
    return top ? top->supportedInterfaceOrientations() : DVNavigationController::supportedInterfaceOrientations();
}

int DVBaseNav::preferredInterfaceOrientationForPresentation() const {
    const ViewController* top = topViewController();
    return top ? top->preferredInterfaceOrientationForPresentation()
               : DVNavigationController::preferredInterfaceOrientationForPresentation();
}
