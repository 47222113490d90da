#pragma once

#include <memory>
#include <optional>
#include <string>

#include "oskit/ui/View.h"

// The platform SDK's toast: a black rounded box with white bold text, centred across and two
// thirds of the way down the view it is shown in, fading away after 0.3 s over 2 s and then
// removing itself. Toasts are not queued: a new one replaces the one showing in the same window.
class QZNMessage {
public:
    // On QZNWindowManager::topWindow() (nothing when there is no window).
    static void showMessage(const std::optional<std::string>& text);
    // In `superView`; nothing when the text is absent. Returns the box (tests), or null.
    static std::shared_ptr<oskit::ui::View> showMessage(const std::optional<std::string>& text,
                                                        oskit::ui::View& superView);
    // The width `text` needs on one line in the regular system font of `fontSize` (13 when 0 or
    // less) in a box `height` high (0 or less: 0); an absent or empty text is measured as "无".
    static double getWidthWithText(const std::optional<std::string>& text, double height, double fontSize);

    static constexpr double kFadeDelay = 0.3;
    static constexpr double kFadeDuration = 2.0;
};
