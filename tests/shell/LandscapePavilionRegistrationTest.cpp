/*
 * Checks that, once every app registration has run, the overlay registry builds an overlay for the
 * landscape pavilion's name and that overlay is a ResourcePavilionView.
 */
#include <gtest/gtest.h>

#include "overlays/resource_pavilion/ResourcePavilionView.h"
#include "shell/AppRegistrations.h"
#include "shell/qy_sdk/OverlayRegistry.h"

namespace {

TEST(AppRegistrations, TheLandscapePavilionIsMadeByItsName) {
    AppRegistrations::registerAll();
    const auto overlay = OverlayRegistry::shared().make(OverlayNames::kResourcePavilionLandscape);
    EXPECT_NE(std::dynamic_pointer_cast<ResourcePavilionView>(overlay), nullptr);
}

}  // namespace
