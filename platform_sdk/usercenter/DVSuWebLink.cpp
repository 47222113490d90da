/*
 * Pushes the SDK web page for a title and address onto the caller's navigation stack. Platform
 * pages join the endpoint base address to a relative path first.
 */
#include "platform_sdk/usercenter/DVSuWebLink.h"

#include "oskit/ui/NavigationController.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVSuWebPage.h"

void DVSuWebLink::push(oskit::ui::ViewController& from, const std::string& name, const std::string& url) {
    oskit::ui::NavigationController* navigation = from.navigationController();
    std::shared_ptr<oskit::ui::ViewController> page = DVSuWebPage::instantiate({name, url, true, false});
    // The page is pushed only if there is a navigation controller and instantiate produced a page;
    // otherwise the call does nothing.
    if (navigation && page) {
        navigation->pushViewController(page, true);
    }
}

void DVSuWebLink::pushPlatformPage(oskit::ui::ViewController& from, const std::string& name, const std::string& path) {
    push(from, name, DVEndpoints::baseURL() + path);
}
