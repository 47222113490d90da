/*
 * Lists every scene name the user centre asks for, and makes a page for one of them from the
 * storyboard "DVSuTabBarVC" through the shared interface registry.
 */
#include "platform_sdk/usercenter/DVSuScenes.h"

#include "oskit/ui/InterfaceRegistry.h"

namespace DVSuScenes {

namespace {
constexpr const char* kStoryboard = "DVSuTabBarVC";
}  // namespace

const std::vector<std::string>& identifiers() {
    // A function-local static, built on the first call; every call returns the same vector by
    // reference.
    static const std::vector<std::string> names = {
        "DVSuUserVC", "DVSuWebVC",   "DVSuCouponVC", "DVSuBillVC", "DVSuSubNameVC",
        "DVSuPtbVC",  "DVWelfareVC", "DVActivityVC", "DVGiftVC",   "DVServerVC"};
    return names;
}

std::shared_ptr<oskit::ui::ViewController> instantiate(const std::string& identifier) {
    return oskit::ui::InterfaceRegistry::shared().instantiateController(kStoryboard, identifier);
}

}  // namespace DVSuScenes
