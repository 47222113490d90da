#pragma once

class OverlayRegistry;

// The resource pavilion's part in the game-service client's overlay registry: its portrait and
// landscape forms under the names the client asks for. The app registers them once, before the
// launch.
namespace ResourcePavilionOverlays {

void registerWith(OverlayRegistry& registry);

}  // namespace ResourcePavilionOverlays
