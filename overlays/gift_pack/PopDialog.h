#pragma once

#include "overlays/gift_pack/RewardPopup.h"

// The portrait reward pop-up: frames from the main screen's size when its view loads, three tiles
// a row.
class PopDialog : public RewardPopup {
protected:
    void addView() override;
};
