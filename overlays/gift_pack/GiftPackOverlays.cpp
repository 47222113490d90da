/*
 * Registers the shop's two overlay forms, portrait and landscape, with the client's registry; each
 * name gets a factory that makes a new shared instance every time the overlay is asked for.
 */
#include "overlays/gift_pack/GiftPackOverlays.h"

#include "overlays/gift_pack/DiscountGiftBag.h"
#include "overlays/gift_pack/DiscountGiftLayout.h"
#include "shell/qy_sdk/OverlayRegistry.h"

namespace GiftPackOverlays {

void registerWith(OverlayRegistry& registry) {
    registry.registerOverlay(OverlayNames::kGiftPackPortrait,
                             [] { return std::make_shared<DiscountGiftBag>(); });
    registry.registerOverlay(OverlayNames::kGiftPackLandscape,
                             [] { return std::make_shared<DiscountGiftLayout>(); });
}

}  // namespace GiftPackOverlays
