#pragma once

#include <memory>

#include "oskit/ui/ViewController.h"

// The game-service client's overlays: the resource pavilion and the gift-pack shop, each in a
// landscape or a portrait form made through the OverlayRegistry, presented modally over the game on
// a half-transparent black background. Main thread only.
namespace OverlayPresenter {

// Presented by the key window's root controller (which presents nothing while it already shows a
// controller). Returns the overlay shown, or null.
std::shared_ptr<oskit::ui::ViewController> doResourcePavilion();
// Presented by the top-most controller of the chain the key window's root controller presents.
std::shared_ptr<oskit::ui::ViewController> doDiscountGiftBag();
// Whether the screen is held in landscape (wider than high).
bool isLandse();

}  // namespace OverlayPresenter
