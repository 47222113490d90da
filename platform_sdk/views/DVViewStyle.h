#pragma once

#include <memory>
#include <string>

#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"

// The look the login steps share: the accent colour, card titles and filled or outlined buttons.
namespace DVViewStyle {

inline constexpr const char* kAccent = "#6137E7";
inline constexpr const char* kGreyText = "#999999";
inline constexpr const char* kDarkText = "#333333";

// A centred bold title of the card.
std::shared_ptr<oskit::ui::Label> titleLabel(const std::string& text);
// A small grey explanatory line (wrapping).
std::shared_ptr<oskit::ui::Label> tipLabel(const std::string& text);
// A rounded button filled with the accent colour and white title.
std::shared_ptr<oskit::ui::Button> filledButton(const std::string& title);
// A rounded button with a grey border and grey title.
std::shared_ptr<oskit::ui::Button> outlinedButton(const std::string& title);

}  // namespace DVViewStyle
