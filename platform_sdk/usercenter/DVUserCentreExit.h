#pragma once

#include "oskit/ui/ViewController.h"

// Leaving the user centre from one of its tab roots: the centre's navigation controller is
// dismissed, and the floating button comes back unless the player switched it off.
class DVUserCentreExit {
public:
    static void closeFrom(oskit::ui::ViewController& root);
};
