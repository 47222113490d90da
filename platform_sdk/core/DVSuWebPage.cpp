/*
 * Builds the SDK's web page from the interface registry and applies the opener's options before
 * handing it back.
 */
#include "platform_sdk/core/DVSuWebPage.h"

#include "oskit/foundation/Log.h"
#include "oskit/ui/InterfaceRegistry.h"

std::shared_ptr<oskit::ui::ViewController> DVSuWebPage::instantiate(const DVSuWebPageOptions& options) {
    std::shared_ptr<oskit::ui::ViewController> controller =
        oskit::ui::InterfaceRegistry::shared().instantiateController("DVSuTabBarVC", "DVSuWebVC");
    // The registry returns a plain controller. Only one that is also a DVSuWebPage can take
    // options, so any other result is logged and null is returned.
    auto* page = dynamic_cast<DVSuWebPage*>(controller.get());
    if (!page) {
        oskit::nsLog("DVSuWebVC is not registered");
        return nullptr;
    }
    page->applyOptions(options);
    return controller;
}
