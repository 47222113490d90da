#pragma once

#include "tests/platform_sdk/core/SdkScreenFixture.h"

// A game's screen with a logged-in session and no floating button yet.
class FloatingButtonTest : public SdkScreenTest {
protected:
    void SetUp() override {
        SdkScreenTest::SetUp();
        openWindow({375, 667});
    }
    void openWindow(oskit::ui::Size size, bool homeIndicator = false) {
        SdkScreenTest::openWindow(size, oskit::ui::Color::hex(0x2E7D5B), homeIndicator);
    }
};
