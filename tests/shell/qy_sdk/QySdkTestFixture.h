#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "oskit/app/AppPaths.h"
#include "oskit/app/DeviceFacts.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/PropertyList.h"
#include "oskit/foundation/UserDefaults.h"
#include "oskit/foundation/WallClock.h"
#include "oskit/ui/Screen.h"
#include "shell/qy_sdk/QYSettings.h"
#include "shell/qy_sdk/SDKCategory.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/ValuePrinter.h"

// A fresh app for each test: its bundle (Info.plist with an identifier) and data folders in a
// scratch directory, default settings, a known device and screen, the client started with a game
// id and channel key, and the log lines collected.
class QySdkTest : public ::testing::Test {
protected:
    static constexpr const char* kBundleId = "com.example.qygame";
    static constexpr const char* kChannelKey = "k3y0fthechannel0123456789abcdefg";

    void SetUp() override {
        oskit::AppPaths::setResourceDirectory(scratch / "bundle");
        oskit::AppPaths::setDataDirectory(scratch / "data");
        writeInfoPlist(oskit::Value::dictionary({{"CFBundleIdentifier", kBundleId}}));
        oskit::UserDefaults::forgetLoadedSuites();
        QYSettings::reset();
        oskit::DeviceFacts facts = oskit::DeviceFacts::current();
        facts.model = "iPhone9,1";
        facts.systemVersion = "12.4";
        facts.physicalMemoryBytes = 3ull << 30;
        oskit::DeviceFacts::setCurrent(facts);
        oskit::ui::Screen::main().setSize({375, 667});
        oskit::ui::Screen::main().setScale(2);
        SDKCategory& category = SDKCategory::shareSingle();
        category.sdkappid = "3688";
        category.pf = kChannelKey;
        category.channelType = nullptr;
        category.customChannel = nullptr;
        oskit::setLogSink([this](const std::string& line) {
            std::lock_guard lock(m_logMutex);
            m_log.push_back(line);
        });
    }
    void TearDown() override {
        oskit::setLogSink(nullptr);
        SDKCategory& category = SDKCategory::shareSingle();
        category.sdkappid = {};
        category.pf = {};
        category.channelType = nullptr;
        category.customChannel = nullptr;
        oskit::WallClock::reset();
        QYSettings::reset();
        oskit::DeviceFacts::resetCurrent();
        oskit::UserDefaults::forgetLoadedSuites();
        oskit::AppPaths::reset();
    }

    void writeInfoPlist(const oskit::Value& info) {
        scratch.write("bundle/Info.plist", *oskit::propertyListBytes(info, oskit::PropertyListFormat::Xml));
    }

    // A new process on the same device: the defaults are read from their files again.
    void relaunch() { oskit::UserDefaults::forgetLoadedSuites(); }

    std::vector<std::string> logLines() {
        std::lock_guard lock(m_logMutex);
        return m_log;
    }
    bool logged(const std::string& text) {
        for (const std::string& line : logLines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Runs the main loop until `done` (a guard against hanging, not a timing expectation).
    template <typename Predicate>
    bool runUntil(Predicate done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            oskit::RunLoop::main().runOnce(0.02);
        }
        return done();
    }

    testsupport::ScratchDirectory scratch{"tavix-qysdk"};

private:
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};
