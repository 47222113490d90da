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
#include "oskit/foundation/UserDefaults.h"
#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/core/ShareVale.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/ValuePrinter.h"

// A fresh app for each test: its bundle and data folders in a scratch directory, default settings,
// no loaded defaults or session store, and the log lines collected.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        oskit::AppPaths::setResourceDirectory(scratch / "bundle");
        oskit::AppPaths::setDataDirectory(scratch / "data");
        oskit::UserDefaults::forgetLoadedSuites();
        DVSettings::reset();
        ShareVale::distroyInstance();
        oskit::setLogSink([this](const std::string& line) {
            std::lock_guard lock(m_logMutex);
            m_log.push_back(line);
        });
        // The tests read the diagnostic lines too.
        oskit::setVerboseLog(true);
    }
    void TearDown() override {
        oskit::setLogSink(nullptr);
        oskit::setVerboseLog(false);
        ShareVale::distroyInstance();
        DVSettings::reset();
        oskit::DeviceFacts::resetCurrent();
        oskit::UserDefaults::forgetLoadedSuites();
        oskit::AppPaths::reset();
    }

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

    testsupport::ScratchDirectory scratch{"tavix-platform"};

private:
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};
