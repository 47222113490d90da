#pragma once

#include <memory>

#include "oskit/ui/Button.h"
#include "oskit/ui/TextField.h"

// The eye button at the end of a password field: each tap toggles its selected state, and the
// field shows its text while the button is selected.
namespace DVEyeButton {

std::shared_ptr<oskit::ui::Button> make();
void toggle(oskit::ui::Button& eye, oskit::ui::TextField& field);

}  // namespace DVEyeButton
