#pragma once

#include "oskit/ui/Button.h"

// One product of a ProductCell: a plain custom button of its own class, so that a product row's
// buttons can be told from the other buttons of the overlay.
class ProductButton : public oskit::ui::Button {
public:
    using Button::Button;
};
