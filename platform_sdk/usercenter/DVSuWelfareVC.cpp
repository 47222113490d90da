/*
 * Builds the four-page welfare tab on the segmented base. It registers the child scenes'
 * factories, creates one child per title, and insets the title strip.
 */
#include "platform_sdk/usercenter/DVSuWelfareVC.h"

#include "platform_sdk/usercenter/DVActivityVC.h"
#include "platform_sdk/usercenter/DVGiftVC.h"
#include "platform_sdk/usercenter/DVServerVC.h"
#include "platform_sdk/usercenter/DVSuPtbVC.h"
#include "platform_sdk/usercenter/DVSuScenes.h"
#include "platform_sdk/usercenter/DVWelfareVC.h"

using namespace oskit::ui;

void DVSuWelfareVC::registerInterfaces() {
    DVWelfareVC::registerInterfaces();
    DVActivityVC::registerInterfaces();
    DVGiftVC::registerInterfaces();
    DVServerVC::registerInterfaces();
    DVSuPtbVC::registerInterfaces();
}

DVSuWelfareVC::DVSuWelfareVC() : DVSuSegmentedVC("福利", {kTitles.begin(), kTitles.end()}) {}

std::vector<std::shared_ptr<ViewController>> DVSuWelfareVC::makeChildren() {
    // The activity list is made in code, the others come from the storyboard.
    std::vector<std::shared_ptr<ViewController>> children;
    // Four identifiers, one for each entry of kTitles, in the same order.
    for (const char* identifier :
         {DVWelfareVC::kIdentifier, "DVActivityVC", "DVGiftVC", DVServerVC::kIdentifier}) {
        children.push_back(DVSuScenes::instantiate(identifier));
    }
    return children;
}

Rect DVSuWelfareVC::stripFrame(double width, double y) const {
    // Example: a width of 375 gives a strip at x 32 that is 311 wide.
    return Rect(32, y, width - 64, kStripHeight);
}
