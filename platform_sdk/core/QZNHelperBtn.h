#pragma once

// The floating button of the platform SDK (its user centre's entry over the game). The payment
// centre hides it while it is open and shows it again on closing; only that visibility is kept
// here until the user centre's button is built over it.
class QZNHelperBtn {
public:
    static void hide();
    // Clears the hidden flag.
    static void show();
    static bool isHidden();
};
