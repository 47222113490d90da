/*
 * Registers the pavilion's two overlay forms with the registry, each under its own name with a
 * factory that makes a new shared controller on every call: ResourcePavilion for portrait,
 * ResourcePavilionView for landscape.
 */
#include "overlays/resource_pavilion/ResourcePavilionOverlays.h"

#include "overlays/resource_pavilion/ResourcePavilion.h"
#include "overlays/resource_pavilion/ResourcePavilionView.h"
#include "shell/qy_sdk/OverlayRegistry.h"

namespace ResourcePavilionOverlays {

void registerWith(OverlayRegistry& registry) {
    registry.registerOverlay(OverlayNames::kResourcePavilionPortrait,
                             [] { return std::make_shared<ResourcePavilion>(); });
    registry.registerOverlay(OverlayNames::kResourcePavilionLandscape,
                             [] { return std::make_shared<ResourcePavilionView>(); });
}

}  // namespace ResourcePavilionOverlays
