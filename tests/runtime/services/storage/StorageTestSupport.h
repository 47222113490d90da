#pragma once

#include "oskit/app/AppPaths.h"
#include "oskit/foundation/UserDefaults.h"
#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/services/files/FileSystem.h"
#include "tests/runtime/core/ScriptTestSupport.h"
#include "tests/support/ScratchDirectory.h"

#include <chrono>
#include <string>
#include <thread>

namespace tavix::test {

// A running engine whose context is current, with the work directory and the user-defaults folder
// in a scratch folder, and the task system that carries results to the main thread.
class StorageScriptTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        oskit::AppPaths::setDataDirectory(scratch / "data");
        oskit::UserDefaults::forgetLoadedSuites();
        FileSystem::shared().setWorkDirectory(scratch / "work");
        NativeContext::setCurrent(&native);
        ASSERT_TRUE(tasks.init());
    }
    void TearDown() override {
        EngineTest::TearDown();
        NativeContext::setCurrent(nullptr);
        FileSystem::shared().reset();
        oskit::UserDefaults::forgetLoadedSuites();
        oskit::AppPaths::reset();
    }

    std::string text(const std::string& source) { return evalText(source.c_str()); }
    // Runs main-thread results until `done` evaluates true; the deadline only guards a hang.
    bool runUntil(const std::string& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (text(done) != "true") {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            tasks.runMainCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    testsupport::ScratchDirectory scratch{"tavix-storage"};
    AsyncTaskSystem tasks;
};

}  // namespace tavix::test
