#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/app/AppPaths.h"
#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/RandomSource.h"
#include "oskit/ui/CollectionView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/ScrollView.h"
#include "oskit/ui/TableViewCell.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/DiscountGiftBag.h"
#include "overlays/gift_pack/DiscountGiftLayout.h"
#include "overlays/gift_pack/GoodsPanelController.h"
#include "overlays/gift_pack/GroupCell.h"
#include "overlays/resource_pavilion/ResourcePavilion.h"
#include "overlays/resource_pavilion/ResourcePavilionView.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "tests/shell/qy_sdk/OperatorServerTest.h"
#include "tests/support/LoopWait.h"
#include "tests/support/TestArtifacts.h"
#include "tests/support/operator/FakeOperatorServer.h"
#include "tests/support/platform/FakePlatformServer.h"
#include "tools/tavix-demo-servers/DemoOperator.h"

// Every screen of both overlays (each tab of the gift-pack shop and of the resource pavilion, in the
// form the window's shape opens) on a game window of a given size, filled with the demo servers'
// data as `./run` shows it, on the virtual clock, with the portrait shop's item picker; and a walk
// over what such a screen shows. Tests of the overlays' look (bounds, contrast) share it so that
// they look at the same screens.
namespace overlayscreens {

enum class Overlay { GiftShop, Pavilion };

struct Screen {
    Overlay overlay;
    int tab;  // 1-based, in the form's own tab order
    std::string name;
    // The portrait shop's item picker, opened from the tab's first slot, over the tab; with
    // `picked`, its first candidate was then picked into that slot.
    bool picker = false;
    bool picked = false;
};

inline bool isLandscape(oskit::ui::Size size) {
    return size.width > size.height;
}

// The window sizes people play at: portrait and landscape phones.
inline const oskit::ui::Size kPhoneSizes[] = {{540, 960}, {375, 667}, {960, 540}, {812, 375}, {667, 375}};

inline std::string sizeName(oskit::ui::Size size) {
    return std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
}

// The screens a window of `size` has: the portrait shop has four tabs, the landscape one three;
// the pavilion four in either form.
inline std::vector<Screen> screensFor(oskit::ui::Size size) {
    std::vector<Screen> screens;
    const char* shopTabs[] = {"time_limited", "sponsorship", "purchase_limited", "recharge"};
    const int shopCount = isLandscape(size) ? 3 : 4;
    for (int tab = 1; tab <= shopCount; ++tab) {
        screens.push_back({Overlay::GiftShop, tab, std::string("shop_") + shopTabs[tab - 1]});
    }
    if (!isLandscape(size)) {
        screens.push_back({Overlay::GiftShop, 1, "shop_item_picker", true});
        screens.push_back({Overlay::GiftShop, 1, "shop_item_picked", true, true});
    }
    const char* pavilionTabs[] = {"resources", "welfare_wheel", "super_wheel", "privileges"};
    for (int tab = 1; tab <= 4; ++tab) {
        screens.push_back({Overlay::Pavilion, tab, std::string("pavilion_") + pavilionTabs[tab - 1]});
    }
    return screens;
}

// What one view shows, as the walk meets it.
struct Seen {
    oskit::ui::View* view;
    // Its frame in the window; for a view under a turned one (a wheel's prizes), the frame of the
    // turned view's unturned ancestor, which holds it.
    oskit::ui::Rect frame;
    // Where it draws in the window: a label's text (not its whole box), a list's cells on show, any
    // other view's frame.
    oskit::ui::Rect shown;
    // The frames of the ancestors that clip it, nearest first, up to the first scroll view: a list
    // legitimately cuts rows scrolled out of it.
    std::vector<oskit::ui::Rect> clips;
    // Whether it is turned or lies under a turned view (then `frame` is the unturned ancestor's).
    bool turned;
    // Whether it lies in a list (its rows may be scrolled out of sight).
    bool inList;
};

// Where `label`'s text is drawn, in the window.
inline oskit::ui::Rect textFrame(const oskit::ui::Label& label) {
    const oskit::ui::Rect bounds = label.bounds();
    const oskit::ui::Rect lines = label.textRectForBounds(bounds, label.numberOfLines());
    const double width = std::min(label.sizeThatFits({bounds.size.width, 0}).width, bounds.size.width);
    double x = bounds.origin.x;
    if (label.textAlignment() == oskit::ui::TextAlignment::Center) {
        x += (bounds.size.width - width) / 2;
    } else if (label.textAlignment() == oskit::ui::TextAlignment::Right) {
        x += bounds.size.width - width;
    }
    return label.convertRect(oskit::ui::Rect(x, lines.origin.y, width, lines.size.height), nullptr);
}

// Where `list` shows its cells, in the window (empty when it shows none).
inline oskit::ui::Rect cellsFrame(const oskit::ui::ScrollView& list) {
    const oskit::ui::Rect frame = list.frameInWindow();
    double minX = frame.maxX(), minY = frame.maxY(), maxX = frame.minX(), maxY = frame.minY();
    for (const auto& child : list.subviews()) {
        const bool cell = dynamic_cast<const oskit::ui::TableViewCell*>(child.get()) ||
                          dynamic_cast<const oskit::ui::CollectionViewCell*>(child.get());
        if (!cell || child->isHidden()) {
            continue;
        }
        const oskit::ui::Rect r = child->frameInWindow();
        minX = std::min(minX, std::max(r.minX(), frame.minX()));
        minY = std::min(minY, std::max(r.minY(), frame.minY()));
        maxX = std::max(maxX, std::min(r.maxX(), frame.maxX()));
        maxY = std::max(maxY, std::min(r.maxY(), frame.maxY()));
    }
    return maxX > minX && maxY > minY ? oskit::ui::Rect(minX, minY, maxX - minX, maxY - minY)
                                      : oskit::ui::Rect();
}

// Walks the visible views under `root` (not hidden, not transparent) back to front: a view before
// its subviews, earlier subviews (lower ones) first.
inline void walkVisible(oskit::ui::View& root, const std::function<void(const Seen&)>& visit) {
    struct Frame {
        oskit::ui::View* view;
        oskit::ui::View* unturned;
        std::vector<oskit::ui::Rect> clips;
        bool inList;
    };
    std::vector<Frame> stack{{&root, &root, {}, false}};
    while (!stack.empty()) {
        Frame at = std::move(stack.back());
        stack.pop_back();
        oskit::ui::View& view = *at.view;
        if (view.isHidden() || view.alpha() <= 0.01) {
            continue;
        }
        const bool turned = !view.transform().isIdentity() || at.unturned != at.view;
        oskit::ui::View* unturned = turned ? at.unturned : at.view;
        const oskit::ui::Rect frame = unturned->frameInWindow();
        const auto* label = dynamic_cast<const oskit::ui::Label*>(&view);
        const auto* list = dynamic_cast<const oskit::ui::ScrollView*>(&view);
        const oskit::ui::Rect shown = label && !turned ? textFrame(*label) : list ? cellsFrame(*list) : frame;
        visit({&view, frame, shown, at.clips, turned, at.inList});
        std::vector<oskit::ui::Rect> clips;
        if (list == nullptr) {
            clips = at.clips;
            if (view.clipsToBounds() && !turned) {
                clips.insert(clips.begin(), view.frameInWindow());
            }
        }
        const auto& subviews = view.subviews();
        for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
            oskit::ui::View* child = it->get();
            const bool childTurned = turned || !child->transform().isIdentity();
            stack.push_back({child, childTurned ? unturned : child, clips, at.inList || list != nullptr});
        }
    }
}

class OverlayScreenTest : public OperatorServerTest {
protected:
    void SetUp() override {
        OperatorServerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(pictures.start());
        demo = std::make_unique<tavix::demo::DemoOperator>(server, pictures);
        // The landscape sponsorship button's colour is drawn at random: the lightest draw, which
        // its white title must still read on.
        oskit::RandomSource::setSource([] { return 255u; });
        // The app bundle's pictures, as the build makes them.
        oskit::AppPaths::setResourceDirectory(TAVIX_BINARY_DIR "/resources");
        QYNetWorkManager::setSharedManager(&manager);
        PreservationData::saveNSStringValueWith("100777", PreservationData::kUid);
        PreservationData::saveNSStringValueWith("s1", PreservationData::kServerId);
        PreservationData::saveNSStringValueWith("One", PreservationData::kServerName);
        PreservationData::saveNSStringValueWith("r9", PreservationData::kRoleId);
        PreservationData::saveNSStringValueWith("Wang", PreservationData::kRoleName);
    }
    void TearDown() override {
        overlay.reset();
        driver.reset();
        window.reset();
        QYNetWorkManager::setSharedManager(nullptr);
        oskit::RandomSource::reset();
        oskit::ui::Screen::main().setSize({375, 667});
        OperatorServerTest::TearDown();
    }

    // Opens `screen`'s overlay on a new game window of `size`, in the form the shape asks for, as
    // the shell presents it, and shows the screen's tab once its data came. False when a reply did
    // not come.
    bool open(oskit::ui::Size size, const Screen& screen) {
        overlay.reset();
        driver.reset();
        oskit::ui::Screen::main().setSize(size);
        window = std::make_shared<oskit::ui::Window>(size, loop);
        window->setBackgroundColor(oskit::ui::Color::hex(0x2E7D5B));
        window->setRootViewController(std::make_shared<oskit::ui::ViewController>());
        window->makeKeyAndVisible();
        driver = std::make_unique<oskit::ui::TestDriver>(*window);
        const bool landscape = isLandscape(size);
        // The overlay's view loads, and sends its first tab's request, as the shell first touches it.
        bool arrived = afterReplies(tabPaths(screen.overlay, 1), [&] {
            if (screen.overlay == Overlay::GiftShop) {
                overlay =
                    landscape
                        ? std::shared_ptr<oskit::ui::ViewController>(std::make_shared<DiscountGiftLayout>())
                        : std::make_shared<DiscountGiftBag>();
            } else {
                overlay =
                    landscape
                        ? std::shared_ptr<oskit::ui::ViewController>(std::make_shared<ResourcePavilionView>())
                        : std::make_shared<ResourcePavilion>(loop);
            }
            overlay->view().setBackgroundColor(oskit::ui::Color::black().withAlpha(0.5));
            overlay->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
            window->rootViewController()->present(overlay, false);
        });
        if (screen.tab != 1) {
            arrived =
                afterReplies(tabPaths(screen.overlay, screen.tab), [&] { driver->tap(tabButton(screen)); }) &&
                arrived;
        }
        settle();
        if (screen.picker) {
            auto& shop = static_cast<DiscountGiftBag&>(*overlay);
            auto* row = dynamic_cast<GroupCell*>(shop.mTableview().cellForRow({0, 0}).get());
            if (!row) {
                return false;
            }
            driver->tap(row->xslb_item_img(1));
            settle();
            auto* picker = dynamic_cast<GoodsPanelController*>(shop.presentedViewController());
            if (screen.picked) {
                const auto tile = picker ? picker->collectionView().cellForItem({0, 0}) : nullptr;
                if (!tile) {
                    return false;
                }
                driver->tap(*tile);
                settle();
            }
        }
        return arrived;
    }

    // The front controller's view: a dialog dims what lies behind it.
    oskit::ui::View& frontView() { return driver->presentedChain().back()->view(); }

    // Lets animations end and the goods pictures arrive, then lays the window out.
    void settle() {
        driver->advance(1);
        testsupport::runLoopUntil(
            oskit::RunLoop::main(), [] { return false; }, 0.3);
        driver->settle();
    }

    std::string pngName(oskit::ui::Size size, const Screen& screen, const std::string& kind) const {
        return kind + "_" + screen.name + "_" + sizeName(size) + ".png";
    }

    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    QYNetWorkManager manager{loop};
    tavix::test::FakePlatformServer pictures;
    std::unique_ptr<tavix::demo::DemoOperator> demo;
    std::shared_ptr<oskit::ui::Window> window;
    std::unique_ptr<oskit::ui::TestDriver> driver;
    std::shared_ptr<oskit::ui::ViewController> overlay;

private:
    // The operator server's paths a tab's load asks for (without their "?").
    static std::vector<std::string> tabPaths(Overlay which, int tab) {
        using Server = tavix::test::FakeOperatorServer;
        if (which == Overlay::GiftShop) {
            const char* paths[] = {Server::kTimeActInfo, Server::kSponsorActInfo,
                                   Server::kPurchaseLimitActList, "/v1/game/infinitepayactivity"};
            return {paths[tab - 1]};
        }
        switch (tab) {
            case 1:
                return {Server::kSourceActList, Server::kSourceActInfo};
            case 2:
                return {Server::kWelfareTurntableActInfo};
            case 3:
                return {Server::kSuperTurntableActInfo};
            default:
                return {Server::kPrivilegeActList};
        }
    }
    oskit::ui::View& tabButton(const Screen& screen) const {
        if (auto* shop = dynamic_cast<DiscountGiftLayout*>(overlay.get())) {
            return shop->views().tabButton(static_cast<DiscountGiftLayoutViews::Tab>(screen.tab - 1));
        }
        if (auto* shop = dynamic_cast<DiscountGiftBag*>(overlay.get())) {
            return shop->tabButton(screen.tab);
        }
        if (auto* pavilion = dynamic_cast<ResourcePavilionView*>(overlay.get())) {
            const auto& v = pavilion->views();
            const std::shared_ptr<oskit::ui::Button> buttons[] = {v.ZygBtn, v.FlzpBtn, v.CjzpBtn, v.ZztqpBtn};
            return *buttons[screen.tab - 1];
        }
        const auto& v = static_cast<ResourcePavilion&>(*overlay).views();
        const std::shared_ptr<oskit::ui::Button> buttons[] = {v.zyg_btn, v.zyg_flzp, v.zyg_cjzp, v.zyg_zztq};
        return *buttons[screen.tab - 1];
    }
    // How many requests of `path` the overlays sent (one log line each).
    std::size_t sent(const std::string& path) {
        std::size_t lines = 0;
        for (const std::string& line : logLines()) {
            lines += line.rfind("Operator's server: " + path + "? ", 0) == 0;
        }
        return lines;
    }
    // Runs `action` and waits until it sent a request of each path and the server has them all,
    // then lets the replies be handled.
    template <typename Action>
    bool afterReplies(const std::vector<std::string>& paths, Action action) {
        std::vector<std::size_t> before;
        for (const std::string& path : paths) {
            before.push_back(sent(path));
        }
        action();
        const bool arrived = testsupport::runLoopUntil(
            loop,
            [&] {
                for (std::size_t i = 0; i < paths.size(); ++i) {
                    const std::size_t now = sent(paths[i]);
                    if (now <= before[i] || server.count(paths[i]) < now) {
                        return false;
                    }
                }
                return true;
            },
            20);
        for (int i = 0; i < 15; ++i) {
            loop.runOnce(0.02);
        }
        driver->settle();
        return arrived;
    }
};

}  // namespace overlayscreens
