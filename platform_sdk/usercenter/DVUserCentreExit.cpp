/*
 * Dismisses the user centre from a tab root. Once the dismissal ends, it shows the floating button
 * again unless hiding is set.
 */
#include "platform_sdk/usercenter/DVUserCentreExit.h"

#include "oskit/ui/NavigationController.h"
#include "platform_sdk/core/QZNHelperBtn.h"
#include "platform_sdk/core/ShareVale.h"

void DVUserCentreExit::closeFrom(oskit::ui::ViewController& root) {
    oskit::ui::NavigationController* navigation = root.navigationController();
    // Without a navigation controller, the root itself is dismissed.
    oskit::ui::ViewController& closing = navigation ? static_cast<oskit::ui::ViewController&>(*navigation) : root;
    closing.dismiss(true, [] {
        if (!ShareVale::sharedInstance()->isHideSuspend) {
            QZNHelperBtn::show();
        }
    });
}
