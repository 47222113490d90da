#pragma once

#include "overlays/gift_pack/RewardPopup.h"

// The landscape reward pop-up: placed by constraints against the main screen's size, 95-point
// tiles.
class PopLandesDialog : public RewardPopup {
protected:
    void addView() override;
};
