#pragma once

// A window on the virtual clock at a portrait size, for the shop's cells and pickers; the wall
// clock and the random source pinned.

#include <gtest/gtest.h>

#include <memory>

#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/ViewController.h"
#include "oskit/ui/Window.h"
#include "tests/overlays/gift_pack/SteadySources.h"
#include "tests/support/TestArtifacts.h"

class GiftCellFixture : public ::testing::Test {
protected:
    void SetUp() override { giftsupport::restartSources(clock); }
    void TearDown() override {
        driver.reset();
        window.reset();
        oskit::ui::Screen::main().setSize({375, 667});
        giftsupport::resetSources();
    }

    void openWindow(oskit::ui::Size size) {
        driver.reset();
        oskit::ui::Screen::main().setSize(size);
        window = std::make_shared<oskit::ui::Window>(size, loop);
        window->setBackgroundColor(oskit::ui::Color::hex(0x5B3A29));
        window->setRootViewController(std::make_shared<oskit::ui::ViewController>());
        window->makeKeyAndVisible();
        driver = std::make_unique<oskit::ui::TestDriver>(*window);
    }

    void settle() {
        driver->advance(1);
        driver->settle();
    }

    // A clear table of `Cell` rows on the root view, filled by `source`, loaded and laid out.
    template <typename Cell>
    std::shared_ptr<oskit::ui::TableView> showRows(oskit::ui::Rect frame, double rowHeight,
                                                   oskit::ui::TableViewDataSource& source) {
        auto table = std::make_shared<oskit::ui::TableView>(frame);
        table->setBackgroundColor(oskit::ui::Color::clear());
        table->setSeparatorStyle(oskit::ui::TableView::SeparatorStyle::None);
        table->setRowHeight(rowHeight);
        table->registerClass<Cell>(Cell::kReuseIdentifier);
        table->setDataSource(&source);
        window->rootViewController()->view().addSubview(table);
        table->reloadData();
        settle();
        return table;
    }

    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    std::shared_ptr<oskit::ui::Window> window;
    std::unique_ptr<oskit::ui::TestDriver> driver;
};
