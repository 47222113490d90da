/*
 * Registers the shell's SDK pieces first, then the gift-pack and resource-pavilion overlays with
 * the shared overlay registry, in one call before launch.
 */
#include "tools/tavix-app/AppParts.h"

#include "overlays/gift_pack/GiftPackOverlays.h"
#include "overlays/resource_pavilion/ResourcePavilionOverlays.h"
#include "shell/AppRegistrations.h"
#include "shell/qy_sdk/OverlayRegistry.h"

namespace tavix::app {

void registerAppParts() {
    AppRegistrations::registerAll();
    GiftPackOverlays::registerWith(OverlayRegistry::shared());
    ResourcePavilionOverlays::registerWith(OverlayRegistry::shared());
}

}  // namespace tavix::app
