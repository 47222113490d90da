#pragma once

#include <cstdint>
#include <memory>

#include "oskit/foundation/Value.h"
#include "oskit/ui/ViewController.h"
#include "overlays/gift_pack/PopDialogDelegate.h"
#include "overlays/gift_pack/RewardPopup.h"

// How both gift shops show their pop-ups and close.
namespace GiftShopDialogs {

// Presents `dialog` over the top of the key window's presented chain, on a half-dark background;
// without a window nothing is shown.
void presentOverTop(const std::shared_ptr<oskit::ui::ViewController>& dialog);
// Shows claimed `goods` in `popup` (type 1 fills it); `delegate` hears it close.
void showGoods(const std::shared_ptr<RewardPopup>& popup, std::int32_t type, const oskit::Value& goods,
               std::weak_ptr<PopDialogDelegate> delegate);
// Dismisses everything presented from the root of `shop`'s presenting chain.
void dismissFromRoot(oskit::ui::ViewController& shop);

}  // namespace GiftShopDialogs
