#pragma once

#include <functional>
#include <memory>
#include <string>

#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"

// The pieces the unlimited-recharge dialogs are built from.
namespace WxscDialogViews {

// A close mark showing the bundle picture `name` that runs `tap` when tapped.
std::shared_ptr<oskit::ui::ImageView> closeMark(oskit::ui::Rect frame, const std::string& name,
                                                std::function<void()> tap);
// A centred brown bold-14 title.
std::shared_ptr<oskit::ui::Label> title(oskit::ui::Rect frame, const std::string& text);
// The shop's brown-titled button (bold 12) titled `text` that runs `tap` on touch-up-inside.
std::shared_ptr<oskit::ui::Button> button(oskit::ui::Rect frame, const std::string& text, std::function<void()> tap);

}  // namespace WxscDialogViews
