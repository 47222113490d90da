#pragma once

#include <string>

#include "oskit/ui/CountDownButton.h"
#include "oskit/ui/View.h"

// The SMS-code button of the phone page, the forgot-password form and the phone binding views: asks
// the platform for a code of `type` ("8" login, "5" password reset, "4" binding) to `phone`, or
// ("7" unbinding) to the phone of the account `name`. The reply's message is a toast on `view`;
// a sent code starts the button's 30 s count-down ("剩余%d秒", then "重新获取"); a refusal or a
// transport failure gives the button back at once as "获取验证码". Both are held weakly.
namespace DVSmsCode {

inline constexpr int kCountDownSeconds = 30;
inline constexpr const char* kIdleTitle = "获取验证码";

void request(oskit::ui::View& view, oskit::ui::CountDownButton& button, const std::string& phone,
             const std::string& type, const std::string& name = {});
// A code button in its idle state.
std::shared_ptr<oskit::ui::CountDownButton> makeButton();

}  // namespace DVSmsCode
