/*
 * Registers a factory for each login-step view under its nib name, so the interface registry can
 * build them by name, and lets the notice scene register its own interfaces.
 */
#include "platform_sdk/views/DVStepViews.h"

#include "oskit/ui/InterfaceRegistry.h"
#include "platform_sdk/views/DVLoginRzView.h"
#include "platform_sdk/views/DVLoginWebView.h"
#include "platform_sdk/views/DVNoticeVC.h"
#include "platform_sdk/views/DVQuickLoginView.h"
#include "platform_sdk/views/DVSubView.h"

void registerStepViews() {
    oskit::ui::InterfaceRegistry& registry = oskit::ui::InterfaceRegistry::shared();
    // Each factory makes a new view every time its name is asked for.
    registry.registerView(DVQuickLoginView::kNibName, [] { return std::make_shared<DVQuickLoginView>(); });
    registry.registerView(DVLoginWebView::kNibName, [] { return std::make_shared<DVLoginWebView>(); });
    registry.registerView(DVLoginRzView::kNibName, [] { return std::make_shared<DVLoginRzView>(); });
    registry.registerView(DVSubView::kNibName, [] { return std::make_shared<DVSubView>(); });
    DVNoticeVC::registerInterfaces();
}
