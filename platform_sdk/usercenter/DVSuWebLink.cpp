#include "platform_sdk/usercenter/DVSuWebLink.h"

#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/NavigationController.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/usercenter/DVSuWebVC.h"

void DVSuWebLink::push(oskit::ui::ViewController& from, const std::string& name, const std::string& url) {
    oskit::ui::NavigationController* navigation = from.navigationController();
    auto page = std::dynamic_pointer_cast<DVSuWebVC>(
        oskit::ui::InterfaceRegistry::shared().instantiateController(DVSuWebVC::kStoryboard, DVSuWebVC::kIdentifier));
    if (!navigation || !page) {
        return;
    }
    page->setName(name);
    page->setUrl(url);
    page->setIsShowSuperVc(true);
    navigation->pushViewController(page, true);
}

void DVSuWebLink::pushPlatformPage(oskit::ui::ViewController& from, const std::string& name, const std::string& path) {
    push(from, name, DVEndpoints::baseURL() + path);
}
