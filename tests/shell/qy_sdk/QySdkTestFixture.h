#pragma once

#include "oskit/app/DeviceFacts.h"
#include "oskit/foundation/PropertyList.h"
#include "oskit/foundation/WallClock.h"
#include "oskit/ui/Screen.h"
#include "shell/qy_sdk/QYSettings.h"
#include "shell/qy_sdk/SDKCategory.h"
#include "tests/platform_sdk/core/PlatformTestFixture.h"

// The app of the platform SDK's tests (scratch bundle and data folders, collected log lines), with
// an Info.plist that names the bundle, default operator settings, a known device and screen, and
// the client started with a game id and channel key.
class QySdkTest : public PlatformTest {
protected:
    static constexpr const char* kBundleId = "com.example.qygame";
    static constexpr const char* kChannelKey = "k3y0fthechannel0123456789abcdefg";

    void SetUp() override {
        PlatformTest::SetUp();
        writeInfoPlist(oskit::Value::dictionary({{"CFBundleIdentifier", kBundleId}}));
        QYSettings::reset();
        oskit::DeviceFacts facts = oskit::DeviceFacts::current();
        facts.model = "iPhone9,1";
        facts.systemVersion = "12.4";
        facts.physicalMemoryBytes = 3ull << 30;
        oskit::DeviceFacts::setCurrent(facts);
        oskit::ui::Screen::main().setSize({375, 667});
        oskit::ui::Screen::main().setScale(2);
        configureClient(kChannelKey);
    }
    void TearDown() override {
        configureClient({});
        SDKCategory::shareSingle().sdkappid = {};
        oskit::WallClock::reset();
        QYSettings::reset();
        PlatformTest::TearDown();
    }

    static void configureClient(oskit::Value channelKey) {
        SDKCategory& category = SDKCategory::shareSingle();
        category.sdkappid = "3688";
        category.pf = std::move(channelKey);
        category.channelType = nullptr;
        category.customChannel = nullptr;
    }

    void writeInfoPlist(const oskit::Value& info) {
        scratch.write("bundle/Info.plist", *oskit::propertyListBytes(info, oskit::PropertyListFormat::Xml));
    }

    // A new process on the same device: the defaults are read from their files again.
    void relaunch() {
        oskit::UserDefaults::forgetLoadedSuites();
        SDKCategory::forgetDeviceUUID();
    }
};
