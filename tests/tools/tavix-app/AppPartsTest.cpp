/*
 * Checks that registerAppParts registers the channel adapter class and each of the four overlay
 * names with a factory that makes the expected view-controller type, and a new instance on every
 * make. The test undoes each registration after checking it and puts the shared login links back
 * to their defaults.
 */
#include <gtest/gtest.h>

#include <functional>

#include "channel_sdk/ChannelAdapterRegistry.h"
#include "channel_sdk/ChannelSDK.h"
#include "overlays/gift_pack/DiscountGiftBag.h"
#include "overlays/gift_pack/DiscountGiftLayout.h"
#include "overlays/resource_pavilion/ResourcePavilion.h"
#include "overlays/resource_pavilion/ResourcePavilionView.h"
#include "platform_sdk/views/DVLoginLinks.h"
#include "shell/qy_sdk/OverlayRegistry.h"
#include "tools/tavix-app/AppParts.h"

namespace {

template <typename Overlay>
bool isA(const std::shared_ptr<oskit::ui::ViewController>& controller) {
    // True when the made controller is of type Overlay or derives from it; a null controller gives
    // false.
    return std::dynamic_pointer_cast<Overlay>(controller) != nullptr;
}

// The shell registers none of the overlays: without the app's own registration the game's
// "turntableGift" and "sponsorshipGift" would open nothing, and a form under the other's name would
// open in the wrong orientation.
TEST(AppParts, TheAppRegistersTheChannelAdapterAndEachOverlayFormUnderItsName) {
    tavix::app::registerAppParts();
    EXPECT_TRUE(ChannelAdapterRegistry::shared().hasClass(ChannelSDK::kAdapterClassName));
    const struct {
        const char* name;
        std::function<bool(const std::shared_ptr<oskit::ui::ViewController>&)> isExpected;
    } overlays[] = {
        {OverlayNames::kResourcePavilionLandscape, isA<ResourcePavilionView>},
        {OverlayNames::kResourcePavilionPortrait, isA<ResourcePavilion>},
        {OverlayNames::kGiftPackLandscape, isA<DiscountGiftLayout>},
        {OverlayNames::kGiftPackPortrait, isA<DiscountGiftBag>},
    };
    for (const auto& overlay : overlays) {
        const auto made = OverlayRegistry::shared().make(overlay.name);
        EXPECT_TRUE(overlay.isExpected(made)) << overlay.name;
        // A second make, compared by pointer with the first, must differ, so a registration hands
        // out new controllers rather than one shared instance.
        EXPECT_NE(OverlayRegistry::shared().make(overlay.name), made)
            << overlay.name << ": a new one each time";
        OverlayRegistry::shared().unregisterOverlay(overlay.name);
    }
    ChannelAdapterRegistry::shared().unregisterClass(ChannelSDK::kAdapterClassName);
    DVLoginLinks::shared() = DVLoginLinks::defaults();
}

}  // namespace
