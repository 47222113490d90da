// Both overlays on the demo's data, screen by screen, at the phone sizes a person runs the app at:
// every text a screen shows reads against what lies under it (contrast 4.5:1 or more, its glyphs
// on screen). A picture of each screen is kept.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/overlays/OverlayScreens.h"
#include "tests/overlays/ReadableText.h"

namespace {

using oskit::ui::Size;

class DemoOverlayScreensTest : public overlayscreens::OverlayScreenTest,
                               public ::testing::WithParamInterface<Size> {};

TEST_P(DemoOverlayScreensTest, EveryTextReadsOnEveryScreen) {
    const Size size = GetParam();
    for (const overlayscreens::Screen& screen : overlayscreens::screensFor(size)) {
        SCOPED_TRACE(screen.name);
        ASSERT_TRUE(open(size, screen)) << "the screen's data did not come";
        EXPECT_TRUE(driver->writePng(testsupport::artifactPath(pngName(size, screen, "demo"))));
        const std::vector<readabletext::Reading> readings = readabletext::readTexts(*window, &frontView());
        EXPECT_FALSE(readings.empty());
        EXPECT_EQ(readabletext::unreadable(readings), "");
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, DemoOverlayScreensTest, ::testing::ValuesIn(overlayscreens::kPhoneSizes),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return overlayscreens::sizeName(info.param);
                         });

}  // namespace
