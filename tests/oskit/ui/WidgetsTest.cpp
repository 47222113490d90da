/*
 * Drives the toolkit's widgets with scripted touches and time in a 320 by 480 window, then checks
 * their geometry, events, timing and output. The Widgets fixture builds, in declaration order, a
 * virtual clock, a run loop on it, a window on that loop and a TestDriver on the window, so time
 * moves only when a test advances it. Each TEST_F gets a fresh set. Tiles is both data source and
 * delegate for collection views, and it records what it is told. The image loader case also runs a
 * real-time loop for downloads from a local HTTP server, and one plain TEST builds its own loop so
 * it can destroy that loop early.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "oskit/app/Png.h"
#include "oskit/ui/CollectionView.h"
#include "oskit/ui/CountDownButton.h"
#include "oskit/ui/DropDownMenu.h"
#include "oskit/ui/ImageLoader.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/ProgressHUD.h"
#include "oskit/ui/TableViewCell.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/TextField.h"
#include "oskit/ui/Toast.h"
#include "oskit/ui/ViewRenderer.h"
#include "oskit/ui/ViewTreeDump.h"
#include "tests/support/TestArtifacts.h"
#include "tests/support/TestHttpServer.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

// Members are built in the order written, and each constructor takes the member above it.
// Reordering them would hand a later member an object that is not built yet.
class Widgets : public ::testing::Test {
protected:
    VirtualClock clock;
    RunLoop loop{clock};
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{320, 480}, loop);
    TestDriver driver{*window};
};

// Serves `count` items, each a dequeued "tile" cell. It logs selections in `chosen`, and
// highlight, unhighlight and select calls in `events` in arrival order, so tests can check the
// order of delegate calls.
class Tiles : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    int count = 10;
    std::vector<IndexPath> chosen;
    int numberOfItems(CollectionView&, int) override { return count; }
    CollectionViewCellPtr cellForItem(CollectionView& view, IndexPath ip) override {
        // Dequeuing instead of building lets the collection view hand back cells that scrolled
        // away; the first test counts factory calls to see this.
        auto cell = view.dequeueReusableCell("tile", ip);
        cell->contentView().setBackgroundColor(Color::hex(0x3366CC));
        return cell;
    }
    void didSelectItem(CollectionView&, IndexPath ip) override {
        chosen.push_back(ip);
        events.push_back("select " + std::to_string(ip.item()));
    }
    void didHighlightItem(CollectionView&, IndexPath ip) override {
        events.push_back("highlight " + std::to_string(ip.item()));
    }
    void didUnhighlightItem(CollectionView&, IndexPath ip) override {
        events.push_back("unhighlight " + std::to_string(ip.item()));
    }
    std::vector<std::string> events;
};

}  // namespace

TEST_F(Widgets, AFlowLayoutFillsLinesSharesTheirSpareRoomAndReusesItsCells) {
    FlowLayout flow;
    flow.itemSize = {95, 95};
    flow.minimumLineSpacing = 10;
    flow.minimumInteritemSpacing = 0;
    flow.sectionInset = {5, 5, 5, 5};
    auto grid = std::make_shared<CollectionView>(Rect(0, 0, 310, 200), flow);
    Tiles tiles;
    int made = 0;
    // The factory runs only when no reusable cell is free, so `made` counts every cell the view
    // ever built.
    grid->registerCell("tile", [&] {
        ++made;
        return std::make_shared<CollectionViewCell>("tile");
    });
    grid->setDataSource(&tiles);
    grid->setDelegate(&tiles);
    window->addSubview(grid);
    driver.settle();
    // 300 points of room: three tiles (285) a line, the 15 spare points shared by the two gaps.
    EXPECT_EQ(grid->frameForItem({0, 0}), Rect(5, 5, 95, 95));
    // Worked: the 15 spare points over two gaps give 7.5 each, so x = 5 + 95 + 7.5 = 107.5. The
    // third tile then starts at 107.5 + 95 + 7.5 = 210 and ends at 305, on the right inset.
    EXPECT_EQ(grid->frameForItem({0, 1}), Rect(107.5, 5, 95, 95));
    EXPECT_EQ(grid->frameForItem({0, 2}), Rect(210, 5, 95, 95));
    // The second line starts 95 + 10 below the first: 5 + 105 = 110.
    EXPECT_EQ(grid->frameForItem({0, 3}), Rect(5, 110, 95, 95));
    // Ten items in threes make four lines; the last holds item 9 alone at y = 5 + 3 × 105 = 320.
    EXPECT_EQ(grid->frameForItem({0, 9}), Rect(5, 320, 95, 95)) << "the last line keeps the minimum spacing";
    // The height is the last line's bottom, 320 + 95, plus the 5-point bottom inset.
    EXPECT_EQ(grid->contentSize(), (Size{310, 420}));
    // The 200-point viewport reaches the lines at y 5 and 110, while the line at 215 starts below
    // it. So six items are visible and six cells were made.
    EXPECT_EQ(grid->indexPathsForVisibleItems().size(), 6u);
    EXPECT_EQ(made, 6);
    // At offset 220 the viewport covers content y 220 to 420: the lines at 215 and 320, four items
    // in all. The first two lines have left the view, so the six cells already made are enough.
    grid->setContentOffset({0, 220});
    driver.settle();
    EXPECT_EQ(made, 6) << "the first line's cells came back for the last lines";
    // Worked: 60 + 220 = 280 lies in the line from y 215 to 310 (items 6 to 8), and x 150 lies in
    // the middle column (107.5 to 202.5), which is item 7.
    ASSERT_TRUE(driver.tap(Point{150, 60}));  // content y 280: the middle tile of the fourth line
    EXPECT_EQ(tiles.chosen, (std::vector<IndexPath>{{0, 7}}));
    EXPECT_TRUE(grid->cellForItem({0, 7})->isSelected());
    // A finger down highlights its item and lifting unhighlights it, before the tap selects; a
    // drag that scrolls highlights and unhighlights without selecting; a touch between items nothing.
    EXPECT_EQ(tiles.events, (std::vector<std::string>{"highlight 7", "unhighlight 7", "select 7"}));
    tiles.events.clear();
    // The drag starts at content y 370 in the first column, on item 9. Its movement scrolls, so
    // the item is highlighted and unhighlighted but never selected.
    driver.drag(Point{50, 150}, Point{50, 190}, 6);
    EXPECT_EQ(tiles.events, (std::vector<std::string>{"highlight 9", "unhighlight 9"}));
    tiles.events.clear();
    // x 103 falls in the gap between the first column, which ends at 100, and the second, which
    // starts at 107.5, so no item is touched.
    driver.tap(Point{103, 60});
    EXPECT_TRUE(tiles.events.empty());

    // Two cards a line with 7 spare points: a last line as full as the others lines up with them.
    FlowLayout cards;
    // Worked: the 330-wide view leaves 320 between the insets. Two cards with the minimum gap take
    // 155 + 3 + 155 = 313, so a third will not fit, and the 7 spare points widen the gap to 10.
    cards.itemSize = {155, 150};
    cards.minimumInteritemSpacing = 3;
    cards.sectionInset = {5, 5, 5, 5};
    auto pairs = std::make_shared<CollectionView>(Rect(0, 0, 330, 400), cards);
    pairs->registerCell("tile", [] { return std::make_shared<CollectionViewCell>("tile"); });
    Tiles four;
    four.count = 4;
    pairs->setDataSource(&four);
    window->addSubview(pairs);
    driver.settle();
    // On the first line: 5 + 155 + 10 = 170.
    EXPECT_EQ(pairs->frameForItem({0, 1}).origin.x, 170);
    // Four items fill two lines of two, so the last line is spread like the first and its second
    // card also sits at 170.
    EXPECT_EQ(pairs->frameForItem({0, 3}).origin.x, 170);
}

TEST_F(Widgets, TheHudCoversTheViewShowsProgressAndHides) {
    // `show` attaches the HUD to the window and returns it; `forView` then finds that same HUD.
    auto hud = ProgressHUD::show(*window, false);
    hud->setText("加载中");
    driver.settle();
    EXPECT_EQ(hud->frame(), window->bounds());
    EXPECT_EQ(ProgressHUD::forView(*window), hud.get());
    EXPECT_NE(driver.findText("加载中"), nullptr);
    const Rect box = hud->box().frameInWindow();
    // The box is centred in the 320 by 480 window, at (160, 240), to within half a point.
    EXPECT_NEAR(box.midX(), 160, 0.5);
    EXPECT_NEAR(box.midY(), 240, 0.5);
    EXPECT_EQ(window->hitTest({10, 10}), hud.get()) << "takes the touches under it";
    hud->setMode(ProgressHUD::Mode::Determinate);
    hud->setProgress(1.5);
    // Progress above 1 is clamped, so 1.5 reads back as 1.
    EXPECT_EQ(hud->progress(), 1);
    // `hideFor` reports true when it found a HUD on the window. The removal is checked only after
    // half a second has been advanced.
    EXPECT_TRUE(ProgressHUD::hideFor(*window));
    driver.advance(0.5);
    EXPECT_EQ(hud->superview(), nullptr);
    // A text HUD with a 1.5-second time is still attached at 1.0 seconds and gone by 2.0.
    auto text = ProgressHUD::showText(*window, "已复制", 1.5);
    driver.advance(1.0);
    EXPECT_NE(text->superview(), nullptr);
    driver.advance(1.0);
    EXPECT_EQ(text->superview(), nullptr);
}

// A toast shown while another is up takes its place rather than drawing over it, and keeps its own
// time however long the first had left.
TEST_F(Widgets, ANewToastReplacesTheOneShowing) {
    // Counts the Label subviews of the window whose centre is below y 300, in the lower part of
    // the 480-point window; these checks treat them as toasts.
    auto toastsShown = [&] {
        int shown = 0;
        for (const ViewPtr& view : window->subviews()) {
            shown += dynamic_cast<Label*>(view.get()) && view->frame().midY() > 300;
        }
        return shown;
    };
    auto first = Toast::show(*window, "first message, the longer of the two", 2.0);
    // The first toast is halfway through its 2 seconds when the second one arrives at t = 1.
    loop.advance(1.0);
    auto second = Toast::show(*window, "second", 2.0);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->superview(), window.get());
    EXPECT_EQ(toastsShown(), 1);
    ASSERT_TRUE(driver.writePng(testsupport::artifactPath("ui-toast-replaced.png")));
    // At t = 2.5 the second toast, shown at 1 for 2 seconds, is due to leave at 3, so it is still
    // up.
    loop.advance(1.5);  // past the first one's end
    EXPECT_EQ(second->superview(), window.get());
    // At t = 3.1, just past the second toast's end at 3.
    loop.advance(0.6);
    EXPECT_EQ(second->superview(), nullptr);
    // One in another window is left alone.
    auto other = std::make_shared<Window>(Size{320, 480}, loop);
    // Showing a toast in `window` must not remove `elsewhere`, because replacement works per
    // window.
    auto elsewhere = Toast::show(*other, "elsewhere", 2.0);
    Toast::show(*window, "here", 2.0);
    EXPECT_EQ(elsewhere->superview(), other.get());
}

TEST_F(Widgets, TheCountDownButtonCountsEverySecondThenTakesTapsAgain) {
    auto button = std::make_shared<CountDownButton>(Rect(10, 10, 120, 40));
    button->setTitle("获取验证码");
    window->addSubview(button);
    int taps = 0;
    button->addAction([&](Control&) { ++taps; }, TouchUpInside);
    // `start(30)` disables the button and writes the remaining seconds into the running title at
    // once, without waiting for the first tick.
    button->start(30);
    EXPECT_EQ(button->currentTitle(), "剩余30秒");
    driver.tap(*button);
    EXPECT_EQ(taps, 0) << "disabled while counting";
    // Each advanced second lowers the count by one.
    driver.advance(1);
    EXPECT_EQ(button->currentTitle(), "剩余29秒");
    // After 30 seconds in all, the count ends, the button takes taps again and it shows its
    // finished title.
    driver.advance(29);
    EXPECT_FALSE(button->isCounting());
    EXPECT_EQ(button->currentTitle(), "重新获取");
    driver.tap(*button);
    EXPECT_EQ(taps, 1);
    button->setRunningTitleFormat("%d%d%s");  // not a printf format
    button->start(5);
    // Only the first %d receives the count and the rest of the format stays as written, so 5 gives
    // "5%d%s".
    EXPECT_EQ(button->currentTitle(), "5%d%s");
    // `stop` with a title ends the count early and shows that title instead of the finished one.
    button->stop("获取验证码");
    EXPECT_EQ(button->currentTitle(), "获取验证码");
}

// A counting button and a blinking caret kept past their window and its run loop (a screen held
// after a test's loop ended): letting them go touches nothing of the ended loop.
TEST(WidgetsPastTheirLoop, ACountingButtonAndAnEditingFieldOutliveTheirLoop) {
    VirtualClock clock;
    // The loop is held by `unique_ptr` so it can be destroyed while the widgets still exist.
    auto loop = std::make_unique<RunLoop>(clock);
    auto window = std::make_shared<Window>(Size{320, 480}, *loop);
    auto button = std::make_shared<CountDownButton>(Rect(10, 10, 120, 40));
    auto field = std::make_shared<TextField>(Rect(10, 60, 200, 40));
    window->addSubview(button);
    window->addSubview(field);
    button->start(30);
    // Editing starts here, so the field has its caret running on the loop when the loop goes away.
    ASSERT_TRUE(field->becomeFirstResponder());
    // 1.5 seconds crosses one whole-second tick, which takes the count from 30 to 29.
    loop->advance(1.5);
    EXPECT_EQ(button->currentTitle(), "剩余29秒");
    // The window goes first, then the loop, while the test still holds the button and the field.
    window.reset();
    loop.reset();
    // With its loop gone, the button no longer reports counting.
    EXPECT_FALSE(button->isCounting());
    // `stop`, `resignFirstResponder` and the final releases all run after the loop is destroyed,
    // and each must finish without reaching into it.
    button->stop();
    field->resignFirstResponder();
    button.reset();
    field.reset();
}

TEST_F(Widgets, TheDropDownMenuOpensUnderItselfAndChoosesARow) {
    // The menu's frame ends at y 136 (100 + 36), which is the bound the rows are checked against.
    auto menu = std::make_shared<DropDownMenu>(Rect(20, 100, 200, 36));
    menu->setItems({"全部", "充值", "消费"});
    window->addSubview(menu);
    std::vector<std::string> chosen;
    menu->onSelect = [&](int, const std::string& item) { chosen.push_back(item); };
    // A tap on the menu opens it, and its rows can then be found by their text.
    ASSERT_TRUE(driver.tap(*menu));
    ASSERT_TRUE(menu->isOpen());
    View* row = driver.findText("充值");
    ASSERT_NE(row, nullptr);
    EXPECT_GE(row->frameInWindow().minY(), 136);
    // Choosing a row closes the menu, calls `onSelect` and makes the row's text the menu's title.
    driver.tapText("充值");
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(chosen, (std::vector<std::string>{"充值"}));
    EXPECT_EQ(menu->currentTitle(), "充值");
    driver.tap(*menu);
    // The point (300, 450) is away from both the menu and its rows.
    driver.tap(Point{300, 450});
    EXPECT_FALSE(menu->isOpen()) << "a tap outside closes it";
    // Closing by an outside tap selects nothing.
    EXPECT_EQ(chosen.size(), 1u);

    // Rows can go without the check mark and centre their titles; opening and closing are told.
    std::vector<bool> told;
    menu->onOpenChange = [&](bool open) { told.push_back(open); };
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain);
        menu->setShowsCheckmark(!plain);
        menu->setItemTextAlignment(plain ? TextAlignment::Center : TextAlignment::Left);
        ASSERT_TRUE(driver.tap(*menu));
        // Rows are found through their title label, whose superview's superview is the row cell.
        auto* title = dynamic_cast<Label*>(driver.findText("充值"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->textAlignment(), plain ? TextAlignment::Center : TextAlignment::Left);
        auto* cell = dynamic_cast<TableViewCell*>(title->superview()->superview());
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->accessory(),
                  plain ? TableViewCell::Accessory::None : TableViewCell::Accessory::Checkmark);
        // The second close, on a menu already closed, reports nothing. So each round adds exactly
        // one true and one false to `told`.
        menu->close();
        menu->close();
    }
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));

    // A screen styles the rows its own way, every time a row shows, and picks the lines between them.
    const Color text = Color::hex(0x555555), fill = Color::hex(0xF0F0F0), line = Color::hex(0xFF0000);
    std::vector<int> styled;
    // `styleRow` runs for every row each time the row is shown, reused rows included, and receives
    // the row's index.
    menu->styleRow = [&](TableViewCell& row, int index) {
        styled.push_back(index);
        row.textLabel().setTextColor(text);
        row.setBackgroundColor(fill);
    };
    // The separators are red here so the render below can find them by colour.
    menu->setItemSeparatorColor(line);
    menu->setShowsCheckmark(false);
    for (int open = 0; open < 2; ++open) {
        styled.clear();
        ASSERT_TRUE(driver.tap(*menu));
        EXPECT_EQ(styled, (std::vector<int>{0, 1, 2})) << "reused rows are styled again";
        auto* title = dynamic_cast<Label*>(driver.findText("消费"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->textColor(), text);
        auto* row = dynamic_cast<TableViewCell*>(title->superview()->superview());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->backgroundColor(), fill);
        if (open == 0) {
            // At twice the size the half-point line under the first row fills one pixel row.
            const gl::Image shown = ViewRenderer::renderToImage(*window, 2.0);
            const Rect first = driver.findText("全部")->superview()->superview()->frameInWindow();
            // Window points are doubled to give pixel coordinates in the 2× image.
            const int x = static_cast<int>(2 * first.midX());
            using Rgba = std::array<std::uint8_t, 4>;
            // The last pixel row inside the first row's frame is the red separator line, opaque.
            EXPECT_EQ(shown.pixel(x, static_cast<int>(2 * first.maxY()) - 1), (Rgba{255, 0, 0, 255}));
            // Four pixels below the row's top, clear of the separator, the row's fill shows as 240
            // in each colour channel.
            EXPECT_EQ(shown.pixel(x, static_cast<int>(2 * first.minY()) + 4), (Rgba{240, 240, 240, 255}));
        }
        menu->close();
    }
}

TEST_F(Widgets, TheImageLoaderDownloadsOnceCachesAndKeepsThePlaceholderOnFailure) {
    tavix::test::TestHttpServer server;
    int served = 0;
    gl::Image red(4, 4);
    // Sets the red and alpha bytes of each 4-byte RGBA pixel; the other bytes stay as the image
    // was created.
    for (std::size_t i = 0; i < red.rgba.size(); i += 4) {
        red.rgba[i] = 255;
        red.rgba[i + 3] = 255;
    }
    // The process id keeps the paths apart when test processes run side by side. The same prefix
    // names both the source file and the cache directory.
    const std::string dir = ::testing::TempDir() + "image-loader-" + std::to_string(::getpid());
    ASSERT_TRUE(writePng(dir + "-red.png", red));
    std::string png;
    {
        std::ifstream in(dir + "-red.png", std::ios::binary);
        // These bytes are what the server sends, so the loader decodes a real PNG.
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    server.server().Get("/red.png", [&](const httplib::Request&, httplib::Response& res) {
        // Counts requests, to show that one download serves both views and that the disk cache
        // serves the second loader.
        ++served;
        res.set_content(png, "image/png");
    });
    server.server().Get("/broken.png", [](const httplib::Request&, httplib::Response& res) {
        // A body that is not an image, sent under an image type, so that decoding fails.
        res.set_content("not a picture", "image/png");
    });
    ASSERT_TRUE(server.start());
    RunLoop realLoop;  // downloads take real time
    ImageLoader loader(realLoop, dir + "-cache");
    auto view = std::make_shared<ImageView>();
    auto other = std::make_shared<ImageView>();
    const ImagePtr placeholder = Image::filled({2, 2}, 0, 1, 0, 1);
    // Both views ask for the same URL before any response has arrived, and both show the
    // placeholder in the meantime.
    loader.setImage(*view, server.url("/red.png"), placeholder);
    loader.setImage(*other, server.url("/red.png"), placeholder);
    EXPECT_EQ(view->image(), placeholder);
    // Polls the real loop for up to 500 × 0.01 seconds, until the download replaces the
    // placeholder.
    for (int i = 0; i < 500 && view->image() == placeholder; ++i) {
        realLoop.runOnce(0.01);
    }
    ASSERT_NE(view->image(), placeholder);
    EXPECT_EQ(view->image()->size(), (Size{4, 4}));
    for (int i = 0; i < 100 && other->image() == placeholder; ++i) {
        realLoop.runOnce(0.01);
    }
    // Both views end up holding the same decoded image object.
    EXPECT_EQ(other->image(), view->image());
    EXPECT_EQ(served, 1) << "one download for both views";
    // A new loader finds the file in the disk cache; a broken picture leaves the placeholder.
    ImageLoader second(realLoop, dir + "-cache");
    ImagePtr fromDisk;
    second.load(server.url("/red.png"), [&](ImagePtr image) { fromDisk = image; });
    auto broken = std::make_shared<ImageView>();
    bool brokenDone = false;
    second.setImage(*broken, server.url("/broken.png"), placeholder);
    // On failure, `load` calls back with a null image, which is what `brokenDone` waits for.
    second.load(server.url("/broken.png"), [&](ImagePtr image) { brokenDone = image == nullptr; });
    for (int i = 0; i < 500 && (!fromDisk || !brokenDone); ++i) {
        realLoop.runOnce(0.01);
    }
    EXPECT_TRUE(fromDisk);
    // Still one request, because the image came from disk.
    EXPECT_EQ(served, 1);
    EXPECT_TRUE(brokenDone);
    // A failed decode leaves the view on its placeholder.
    EXPECT_EQ(broken->image(), placeholder);
}

TEST_F(Widgets, ScenesComeFromTheRegistryAndTheTreeDumpReadsWell) {
    InterfaceRegistry registry;
    // Registers a factory under a name; `loadView` calls it, and returns null for names never
    // registered.
    registry.registerView("DVPayCell", [] {
        auto cell = std::make_shared<View>(Rect(0, 0, 320, 50));
        auto name = std::make_shared<Label>(Rect(50, 10, 200, 30));
        name->setText("平台币");
        cell->addSubview(name);
        auto hidden = std::make_shared<View>(Rect(0, 49, 320, 1));
        hidden->setHidden(true);
        hidden->setTag(3);
        cell->addSubview(hidden);
        return cell;
    });
    // Controllers are keyed by two names, so a different second name finds nothing.
    registry.registerController("DVPayVC", "DVCouponsVC", [] { return std::make_shared<ViewController>(); });
    EXPECT_TRUE(registry.instantiateController("DVPayVC", "DVCouponsVC"));
    EXPECT_FALSE(registry.instantiateController("DVPayVC", "Missing"));
    EXPECT_FALSE(registry.loadView("Missing"));
    ViewPtr cell = registry.loadView("DVPayCell");
    ASSERT_TRUE(cell);
    // Each line gives the type and the frame as (x, y, w, h), then a label's quoted text and any
    // hidden flag and tag. Lines are indented two spaces per level of depth.
    EXPECT_EQ(dumpViewTree(*cell),
              "View (0, 0, 320, 50)\n"
              "  Label (50, 10, 200, 30) \"平台币\"\n"
              "  View (0, 49, 320, 1) hidden tag=3\n");
}
