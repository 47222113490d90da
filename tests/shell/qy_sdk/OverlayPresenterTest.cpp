/*
 * Checks OverlayPresenter, which makes overlays through OverlayRegistry factories and presents
 * them over the key window's controllers, picking the landscape or portrait form by the screen's
 * shape. The Overlays fixture registers a NamedOverlay factory under each of the four names, so
 * nameOf shows which registered name the presenter chose. It builds a key window whose size also
 * becomes the main screen's size. TearDown unregisters every name, so each test starts with an
 * empty shared registry.
 */
#include <gtest/gtest.h>

#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/Window.h"
#include "shell/qy_sdk/OverlayPresenter.h"
#include "shell/qy_sdk/OverlayRegistry.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

// An overlay that knows its name.
class NamedOverlay : public ViewController {
public:
    explicit NamedOverlay(std::string name) : name(std::move(name)) {}
    std::string name;
};

// The four overlays registered, a key window with a root controller, on virtual time.
class Overlays : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {OverlayNames::kResourcePavilionLandscape, OverlayNames::kResourcePavilionPortrait,
              OverlayNames::kGiftPackLandscape, OverlayNames::kGiftPackPortrait}) {
            OverlayRegistry::shared().registerOverlay(
                name, [name] { return std::make_shared<NamedOverlay>(name); });
        }
        portrait();
    }
    void TearDown() override {
        for (const std::string& name : OverlayRegistry::shared().names()) {
            OverlayRegistry::shared().unregisterOverlay(name);
        }
    }
    void portrait() { show({320, 480}); }
    void landscape() { show({480, 320}); }
    // Each call makes a new window and root and drops the old ones; tests call it again to start
    // from a root that presents nothing.
    void show(Size size) {
        Screen::main().setSize(size);
        window = std::make_shared<Window>(size, loop);
        root = std::make_shared<ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    // Gives "none" for null and for a controller that none of these factories made.
    static std::string nameOf(const std::shared_ptr<ViewController>& controller) {
        auto* named = dynamic_cast<NamedOverlay*>(controller.get());
        return named ? named->name : "none";
    }

    VirtualClock clock;
    RunLoop loop{clock};
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root;
};

TEST_F(Overlays, TheScreensShapeChoosesTheForm) {
    // 320 by 480 is taller than wide, so the screen is not landscape.
    EXPECT_FALSE(OverlayPresenter::isLandse());
    EXPECT_EQ(nameOf(OverlayPresenter::doResourcePavilion()), "ResourcePavilion");
    // A fresh root, since the pavilion is still presented on the old one.
    portrait();
    EXPECT_EQ(nameOf(OverlayPresenter::doDiscountGiftBag()), "DiscountGiftBag");
    landscape();
    EXPECT_TRUE(OverlayPresenter::isLandse());
    EXPECT_EQ(nameOf(OverlayPresenter::doResourcePavilion()), "ResourcePavilionView");
    landscape();
    EXPECT_EQ(nameOf(OverlayPresenter::doDiscountGiftBag()), "DiscountGiftLayout");
}

TEST_F(Overlays, AnOverlayIsHalfTransparentBlackOverTheGame) {
    auto overlay = OverlayPresenter::doDiscountGiftBag();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(root->presentedViewController(), overlay.get());
    EXPECT_EQ(overlay->modalPresentationStyle(), ModalPresentationStyle::OverCurrentContext);
    const Color background = overlay->view().backgroundColor();
    // Alpha 0.5 and red 0 make the half-transparent black the test name describes.
    EXPECT_DOUBLE_EQ(background.a, 0.5);
    EXPECT_DOUBLE_EQ(background.r, 0);
}

// The gift shop is presented on top of whatever is showing, but the pavilion returns null while
// the root already presents something. The chain then holds three controllers: root, pavilion and
// shop.
TEST_F(Overlays, TheGiftShopGoesOnTopButThePavilionNeedsAFreeRoot) {
    auto pavilion = OverlayPresenter::doResourcePavilion();
    ASSERT_TRUE(pavilion);
    // Lets each presentation finish before the next one starts.
    TestDriver(*window).settle();
    auto shop = OverlayPresenter::doDiscountGiftBag();
    ASSERT_TRUE(shop);
    EXPECT_EQ(pavilion->presentedViewController(), shop.get());
    TestDriver(*window).settle();
    EXPECT_EQ(OverlayPresenter::doResourcePavilion(), nullptr);
    EXPECT_EQ(TestDriver(*window).presentedChain().size(), 3u);
}

TEST_F(Overlays, AnUnregisteredOverlayOrNoWindowShowsNothing) {
    OverlayRegistry::shared().unregisterOverlay(OverlayNames::kGiftPackPortrait);
    EXPECT_EQ(OverlayPresenter::doDiscountGiftBag(), nullptr);
    EXPECT_FALSE(OverlayRegistry::shared().contains(OverlayNames::kGiftPackPortrait));
    // A later registration under a name replaces the earlier one.
    OverlayRegistry::shared().registerOverlay(OverlayNames::kResourcePavilionPortrait,
                                              [] { return std::make_shared<NamedOverlay>("second"); });
    EXPECT_EQ(nameOf(OverlayRegistry::shared().make(OverlayNames::kResourcePavilionPortrait)), "second");
    // Without a key window nothing is presented, even though the factory is still registered.
    window.reset();
    EXPECT_EQ(OverlayPresenter::doResourcePavilion(), nullptr);
}

}  // namespace
