#pragma once

#include "oskit/ui/Button.h"

// A button with its image above its title, 5 points apart (laid out once its image and title are
// set, as a button from an interface file is when it awakes).
class QZNImageTitleBtn : public oskit::ui::Button {
public:
    static constexpr double kSpace = 5;

    using Button::Button;
    // Sets the insets from the image's size and the title's size at this moment.
    void awakeFromNib();
};
