/*
 * Draws a sample payment screen to a PNG for people to look at, then checks a few pixels and texts
 * in it. PayWays is a DVBaseVC whose five-row table is fed from a static row list. It sits inside
 * DVNavigationController on a 375 by 667 window run on a virtual clock. A toast is shown over it,
 * and the window is written at twice its point size.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "oskit/app/Png.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/ViewTreeDump.h"
#include "platform_sdk/core/DVBaseVC.h"
#include "platform_sdk/core/DVNavigationController.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "tests/support/TestArtifacts.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

// A pay-way list like the payment centre's: the SDK's navigation bar and title view over a table.
class PayWays : public DVBaseVC, public TableViewDataSource {
public:
    // Created in viewDidLoad; null until the view loads.
    std::shared_ptr<TableView> table;

    int numberOfRows(TableView&, int) override { return static_cast<int>(std::size(kRows)); }
    // Row 0 gets the checkmark as the chosen way; the other rows get none.
    TableViewCellPtr cellForRow(TableView& t, IndexPath ip) override {
        auto cell = t.dequeueReusableCell("DVPayCell", ip);
        cell->imageView().setImage(UIImageDVColor::sdkImageNamed(kRows[ip.row].icon));
        cell->textLabel().setText(kRows[ip.row].name);
        cell->textLabel().setFont(Font::system(15));
        cell->detailTextLabel().setText(kRows[ip.row].detail);
        cell->setAccessory(ip.row == 0 ? TableViewCell::Accessory::Checkmark
                                       : TableViewCell::Accessory::None);
        return cell;
    }

protected:
    void viewDidLoad() override {
        DVBaseVC::viewDidLoad();
        view().setBackgroundColor(Color::hex(0xFAFAFA));
        // Starts 12 points down, is as wide as the view and is 5 × 50 = 250 points tall, room for
        // every row, so the page colour shows below it.
        table = std::make_shared<TableView>(Rect(0, 12, view().bounds().size.width, 5 * 50));
        table->setRowHeight(50);
        // The identifier must match the one cellForRow dequeues.
        table->registerClass<TableViewCell>("DVPayCell");
        table->setDataSource(this);
        view().addSubview(table);
    }
    void viewWillAppear(bool animated) override {
        DVBaseVC::viewWillAppear(animated);
        // The title view is set each time the page is about to appear.
        SetBarTitleViewWithTitle("充值中心", UIImageDVColor::sdkImageNamed("dvx_pay_titleIcon"));
    }

private:
    struct Row {
        const char* icon;
        const char* name;
        const char* detail;
    };
    static constexpr Row kRows[] = {
        {"dvx_pay_ptbIcon.png", "平台币", "（余额:120平台币）"},
        {"dvx_pay_djqIcon.png", "代金券", "（余额:30元）"},
        {"dv_tabbar_xin.png", "星币", "（余额:8元）"},
        {"dvx_pay_alipayIcon.png", "支付宝", ""},
        {"dvx_pay_wxIcon.png", "微信支付", ""},
    };
};

}  // namespace

// A screen a person can look at: build/test-artifacts/sdk-sample-screen.png.
TEST(SampleScreen, NavigationBarTableAndToastAreDrawnAsAnArtifact) {
    // The main screen is given the window's size, for code that reads the screen.
    Screen::main().setSize({375, 667});
    VirtualClock clock;
    RunLoop loop(clock);
    auto window = std::make_shared<Window>(Size{375, 667}, loop);
    window->setBackgroundColor(Color::white());
    auto page = std::make_shared<PayWays>();
    auto nav = std::make_shared<DVNavigationController>(page);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    TestDriver driver(*window);
    driver.settle();
    // Without the bundle's pictures the rows would draw with no icons.
    ASSERT_TRUE(UIImageDVColor::sdkImageNamed("dvx_pay_wxIcon.png")) << "the build's pictures";
    QZNMessage::showMessage(std::string("支付成功，平台币已到账"));
    // Settling again lets the toast be laid out and drawn before the snapshot.
    driver.settle();

    const std::string path = testsupport::artifactPath("sdk-sample-screen.png");
    // At scale 2 the 375 by 667 window becomes 750 by 1334 pixels.
    ASSERT_TRUE(driver.writePng(path, 2.0));
    const gl::Image image = readPng(path);
    ASSERT_EQ(image.width, 750);
    ASSERT_EQ(image.height, 1334);
    // Pixel (300, 20) is point (150, 10), in the white bar. Pixel (300, 1000) is point (150, 500),
    // which the test expects below the table's 250 points of rows.
    const auto bar = image.pixel(300, 20), background = image.pixel(300, 1000);
    EXPECT_EQ(bar[0], 255) << "the white bar";
    EXPECT_EQ(background[0], 0xFA) << "the page colour under the table";
    for (const char* text : {"充值中心", "平台币", "微信支付", "支付成功，平台币已到账"}) {
        // On a miss, the view tree is printed to show what was drawn instead.
        EXPECT_NE(driver.findText(text), nullptr) << text << "\n" << dumpViewTree(*window);
    }
}
