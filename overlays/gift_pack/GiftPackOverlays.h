#pragma once

class OverlayRegistry;

// The gift-pack shop's part in the game-service client's overlay registry: its portrait and
// landscape forms under the names the client asks for. The app registers them once, before the
// launch.
namespace GiftPackOverlays {

void registerWith(OverlayRegistry& registry);

}  // namespace GiftPackOverlays
