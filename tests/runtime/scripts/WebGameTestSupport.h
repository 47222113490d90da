#pragma once

#include "runtime/core/ScriptBundle.h"
#include "runtime/core/Timers.h"

#include "tests/runtime/core/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavix::test {

// The bundled web-game adapter running in a real engine, with frames driven by hand: each frame
// moves the clock on, calls the adapter's onTick with its time, then runs the due script timers, as
// the frame step does.
class WebGameTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        timers = std::make_unique<Timers>([this] { return now; });
        Timers::setCurrent(timers.get());
        start();
        ScriptBundle bundle;
        ASSERT_TRUE(bundle.load());
        std::string source;
        for (size_t i = 0; i < ScriptBundle::kScriptCount; ++i) {
            if (ScriptBundle::scriptName(i) == "WebGame.js") {
                source = bundle.script(i);
            }
        }
        ASSERT_FALSE(source.empty());
        engine->runScript(source.c_str(), "tavix://native/WebGame.js", 0);
        ASSERT_TRUE(linesWithTag("ERROR").empty()) << linesWithTag("ERROR")[0].text;
        eval("var log = [];");
    }
    void TearDown() override {
        timers.reset();
        EngineTest::TearDown();
    }

    // One frame of `milliseconds`; returns what onTick returned.
    bool frame(double milliseconds) {
        now += milliseconds;
        std::string call = "tavix_native.onTick(" + std::to_string(now) + ")";
        std::string result;
        // A frame goes on over several calls (-1) when promise reactions cannot run between its
        // callbacks otherwise.
        frameCalls = 0;
        do {
            result = evalText(call.c_str());
            ++frameCalls;
        } while (result == "-1");
        bool drewFrames = result == "true";
        timers->update();
        return drewFrames;
    }
    std::string logText() { return evalText("log.join()"); }

    // A table of script expressions and the text each must give.
    struct Row {
        const char* expression;
        const char* expected;
    };
    void expectRows(const Row* rows, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(evalText(rows[i].expression), rows[i].expected) << rows[i].expression;
        }
    }

    std::unique_ptr<Timers> timers;
    double now = 0;
    // The calls of onTick the last frame took.
    int frameCalls = 0;
};

}  // namespace tavix::test
