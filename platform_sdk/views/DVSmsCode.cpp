/*
 * Sends the SMS-code request for the phone, password and binding forms and drives the count-down
 * button from the answer; makeButton builds that button in its idle look.
 */
#include "platform_sdk/views/DVSmsCode.h"

#include "platform_sdk/core/DVLoginAPI.h"
#include "oskit/ui/Label.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;

namespace DVSmsCode {

namespace {

// Skips the toast when the form has closed before the answer came.
void toast(const std::weak_ptr<View>& weakView, const oskit::Value& message) {
    if (auto view = weakView.lock()) {
        DVFailureToast(*view, message);
    }
}

}  // namespace

void request(View& view, CountDownButton& button, const std::string& phone, const std::string& type,
             const std::string& name) {
    // Both are held weakly, so a pending request keeps neither the form nor its button alive.
    std::weak_ptr<View> weakView = view.shared_from_this();
    std::weak_ptr<CountDownButton> weakButton =
        std::static_pointer_cast<CountDownButton>(button.shared_from_this());
    DVLoginAPI::getSdkCodeWithNumber(
        oskit::Value(phone), oskit::Value(name), oskit::Value(type),
        [weakView, weakButton](const DVBaseResponse& response) {
            toast(weakView, response.mesage);
            if (auto button = weakButton.lock()) {
                // The toast is shown first and does not depend on the button still existing.
                button->start(kCountDownSeconds);
            }
        },
        [weakView, weakButton](const oskit::Value& message) {
            toast(weakView, message);
            if (auto button = weakButton.lock()) {
                button->stop(kIdleTitle);
            }
        });
}

// A 90 by 40 button whose title is #6137E7 when enabled and #999999 when disabled.
std::shared_ptr<CountDownButton> makeButton() {
    auto button = std::make_shared<CountDownButton>(Rect(0, 0, 90, 40));
    button->setRunningTitleFormat("剩余%d秒");
    button->setFinishedTitle("重新获取");
    button->setTitle(kIdleTitle);
    button->setTitleColor(UIColorDVHex::colorWithHexString("#6137E7"));
    button->setTitleColor(UIColorDVHex::colorWithHexString("#999999"), Disabled);
    button->setFont(Font::system(14));
    return button;
}

}  // namespace DVSmsCode
