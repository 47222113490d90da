// The pictures the SDK's screens name, as the build ships them.
#include <gtest/gtest.h>

#include "oskit/app/AppPaths.h"
#include "oskit/ui/Screen.h"
#include "platform_sdk/core/UIImageDVColor.h"

using oskit::ui::Screen;

namespace {

class SdkPictures : public ::testing::Test {
protected:
    // The build's resource bundle.
    void SetUp() override { oskit::AppPaths::reset(); }
    void TearDown() override { Screen::main().setScale(2); }
};

}  // namespace

// Every picture a screen asks for is there at 1, 2 and 3 pixels a point, at the size in points the
// layouts were made for, and the one drawn for the screen's scale is the one taken.
TEST_F(SdkPictures, EveryNamedPictureShipsAtEachScale) {
    const struct {
        const char* name;
        double width, height;
    } pictures[] = {
        {"DV_nav_back.png", 30, 25},     {"DV_nav_back", 30, 25},         {"dvx_pay_titleIcon", 20, 20},
        {"dvx_pay_ptbIcon.png", 30, 30}, {"dvx_pay_djqIcon.png", 30, 30}, {"dvx_pay_alipayIcon.png", 30, 30},
        {"dvx_pay_wxIcon.png", 30, 30},  {"dv_tabbar_xin.png", 30, 30},   {"dv_noPic.png", 50, 50},
        {"dv_suIcon_right.png", 30, 45}, {"dv_suIcon_left.png", 30, 45},  {"dv_suIcon_center.png", 60, 60},
        {"dv_tab_webMore.png", 25, 25},   {"dv_login_subArrow.png", 16, 16}, {"dv_tab_gamePlace.png", 60, 60},
        {"dv_su_btnBg.png", 24, 24},
    };
    const struct {
        double screen;
        double picture;
    } scales[] = {{1, 1}, {2, 2}, {3, 3}, {1.5, 2}, {4, 3}};
    for (const auto& scale : scales) {
        Screen::main().setScale(scale.screen);
        for (const auto& picture : pictures) {
            const oskit::ui::ImagePtr image = UIImageDVColor::sdkImageNamed(picture.name);
            ASSERT_TRUE(image) << picture.name << " at " << scale.screen;
            EXPECT_EQ(image->scale(), scale.picture) << picture.name << " at " << scale.screen;
            EXPECT_EQ(image->size().width, picture.width) << picture.name;
            EXPECT_EQ(image->size().height, picture.height) << picture.name;
        }
    }
    EXPECT_FALSE(UIImageDVColor::sdkImageNamed("dv_no_such_picture.png"));
    EXPECT_FALSE(UIImageDVColor::sdkImageNamed("../DV.plist"));
}
