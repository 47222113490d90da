/*
 * Tests the bridge between game script and host. Script messages sent through
 * tavix_native.sendInfoToPlugin are parsed, checked and passed to registered host functions on the
 * main run loop. Host answers queued with queueCallJs reach the script's invokeCallback only when
 * the task system runs its main callbacks. Each test runs on the fixture's started engine, which
 * collects the bridge's NotificationHub notices in order and keeps log lines that tests search by
 * substring. TearDown resets the bridge and drains the run loop, so registrations and queued host
 * blocks do not carry into the next test.
 */
#include "runtime/core/ExternalInterface.h"

#include "oskit/dispatch/RunLoop.h"
#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/NotificationHub.h"
#include "tests/runtime/core/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavix::test {
namespace {

// A running engine, the main-thread callback list and a record of the bridge's notifications.
class ExternalInterfaceTest : public EngineTest {
protected:
    // The task system is initialised and this context made current before start(), so queueCallJs
    // and runMainCallbacks in the tests act on this engine's context.
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(tasks.init());
        NativeContext::setCurrent(&native);
        start();
        // Host calls land in `invoked` as "name(value)".
        eval("var invoked = []; tavix_native.invokeCallback = function(json) { invoked.push(json); };");
    }
    void TearDown() override {
        // Reset first, then drain the main run loop so host blocks still queued run now rather
        // than in a later test; the current context is cleared only after that.
        ExternalInterface::reset();
        oskit::RunLoop::main().runUntilIdle();
        NativeContext::setCurrent(nullptr);
        EngineTest::TearDown();
    }
    // Flattens each recorded notice to "op:name:value", where a missing key gives empty text; for
    // example, a registration shows as "add:login:" and a reset as "reset::".
    std::vector<std::string> ops() const {
        std::vector<std::string> seen;
        for (const auto& info : notifications) {
            seen.push_back(NotificationHub::valueFor(info, "op") + ":" +
                           NotificationHub::valueFor(info, "name") + ":" +
                           NotificationHub::valueFor(info, "value"));
        }
        return seen;
    }
    // Matches substrings, so tests can check the fixed start of a longer log message.
    bool logged(const std::string& part) const {
        for (const LogLine& line : lines) {
            if (line.text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    AsyncTaskSystem tasks;
    std::vector<NotificationHub::UserInfo> notifications;
    // Subscribed for the fixture's lifetime to the bridge's notification name; each notice's user
    // info is kept in arrival order for ops().
    ScopedObserver observer{
        ExternalInterface::kNotification,
        [this](const std::string&, const NotificationHub::UserInfo& info) { notifications.push_back(info); }};
};

TEST_F(ExternalInterfaceTest, ScriptMessageReachesHostOnMainQueueAndHostAnswerReachesScriptNextFrame) {
    std::vector<std::string> received;
    ExternalInterface::registerNative("login", [&](const std::string& value) {
        received.push_back(value);
        ExternalInterface::queueCallJs("goToLogin", "{\"uid\":7}", &native);
    });
    // The value's embedded quote survives JSON.stringify on the script side and decoding on the
    // host side, arriving as tok"en.
    eval("tavix_native.sendInfoToPlugin(JSON.stringify({functionName: 'login', value: 'tok\"en'}))");
    // The host block runs after the script call has returned, on the main queue.
    EXPECT_TRUE(received.empty());
    oskit::RunLoop::main().runUntilIdle();
    ASSERT_EQ(received, std::vector<std::string>{"tok\"en"});
    EXPECT_EQ(evalText("invoked.length"), "0");
    // Only this call delivers the host's answer, so invoked was still empty after the run loop
    // drained.
    tasks.runMainCallbacks();
    // queueCallJs wraps name and value in one JSON object, so the value text {"uid":7} appears
    // inside it escaped as a JSON string.
    EXPECT_EQ(evalText("invoked.join()"), "{\"functionName\":\"goToLogin\",\"value\":\"{\\\"uid\\\":7}\"}");
    EXPECT_EQ(ops(), (std::vector<std::string>{"add:login:", "callnative:login:tok\"en",
                                               "calljs:goToLogin:{\"uid\":7}"}));
}

// A game flooding the bridge: the host's functions run a turn's worth at a time, in order, with a
// frame's pause between turns, so the main loop keeps going; a message over the size limit, and
// calls beyond the waiting bytes' bound, are refused with a log line.
TEST_F(ExternalInterfaceTest, FloodsRunInBoundedTurnsAndOversizedMessagesAreRefused) {
    std::vector<int> received;
    ExternalInterface::registerNative(
        "reportRole", [&](const std::string& value) { received.push_back(std::stoi(value)); });
    eval(
        "for (var i = 0; i < 200; i++) tavix_native.sendInfoToPlugin(JSON.stringify({functionName: "
        "'reportRole', value: String(i)}));");
    oskit::RunLoop::main().runUntilIdle();
    // The first drain runs exactly one turn of kCallsPerTurn calls out of the 200 queued.
    EXPECT_EQ(received.size(), ExternalInterface::kCallsPerTurn) << "one turn";
    // Each later turn waits out the pause first; 100 turns is only a cap so a stalled queue fails
    // instead of looping forever.
    for (int turn = 0; turn < 100 && received.size() < 200; ++turn) {
        std::this_thread::sleep_for(std::chrono::duration<double>(ExternalInterface::kTurnPauseSeconds));
        oskit::RunLoop::main().runUntilIdle();
    }
    ASSERT_EQ(received.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(received[i], i);
    }

    received.clear();
    // over alone is kMaxMessageBytes long, so with its JSON wrapper the message is past the limit
    // and refused by size before any parsing.
    const std::string over(ExternalInterface::kMaxMessageBytes, '1');
    const std::string message = "{\"functionName\":\"reportRole\",\"value\":\"" + over + "\"}";
    ExternalInterface::callFromJs(message);
    EXPECT_TRUE(
        logged("ExternalInterface: a message of " + std::to_string(message.size()) + " bytes is refused"));
    // From the script, a string longer than the limit is refused before it is copied.
    eval(("tavix_native.sendInfoToPlugin('1'.repeat(" +
          std::to_string(ExternalInterface::kMaxMessageBytes + 1) + "))")
             .c_str());
    // The script path logs "more than" the limit, since the exact size is not measured for a
    // string that is never copied.
    EXPECT_TRUE(logged("ExternalInterface: a message of more than " +
                       std::to_string(ExternalInterface::kMaxMessageBytes) +
                       " bytes is refused (the limit is"));

    // Each value is 1 MiB and the loop makes kMaxPendingBytes / 1 MiB + 1 calls; with the log
    // expecting 8 waiting calls of 8388608 bytes, the call after the eighth is refused.
    const std::string large(1u << 20, '7');
    int calls = 0;
    ExternalInterface::registerNative("large", [&](const std::string&) { ++calls; });
    for (std::size_t i = 0; i <= ExternalInterface::kMaxPendingBytes / large.size(); ++i) {
        ExternalInterface::callNative("large", large);
    }
    EXPECT_TRUE(logged("ExternalInterface: large refused, 8 calls (8388608 bytes) are already waiting."));
    // No pause is needed here: up to 10 drains are allowed for the 8 accepted calls to run in
    // their turns.
    for (int turn = 0; turn < 10 && calls < 8; ++turn) {
        oskit::RunLoop::main().runUntilIdle();
    }
    EXPECT_EQ(calls, 8);
    // Both oversized reportRole messages were refused, so none of them reached the host.
    EXPECT_TRUE(received.empty());
}

// A game's call nobody answers is a warning; a notice of the runtime's own that the host does not
// listen for is only a diagnostic.
TEST_F(ExternalInterfaceTest, UnknownNameWarnsAndPostsNothing) {
    eval("tavix_native.sendInfoToPlugin('{\"functionName\":\"nobody\",\"value\":\"x\"}')");
    ExternalInterface::callNative("@tavixGameStarted", "-1");
    // Neither call queued a block on the main loop, so draining runs nothing.
    EXPECT_EQ(oskit::RunLoop::main().runUntilIdle(), 0);
    EXPECT_TRUE(notifications.empty());
    // The game's unknown name logs at WARNING, the runtime's @-prefixed notice only at DEBUG.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"WARNING", "nobody is not found."}, {"DEBUG", "@tavixGameStarted is not found."}};
    for (const auto& [tag, text] : expected) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const LogLine& line) {
            return line.tag == tag && line.text == text;
        })) << text;
    }
}

TEST_F(ExternalInterfaceTest, MalformedScriptMessagesCallNothing) {
    int calls = 0;
    ExternalInterface::registerNative("pay", [&](const std::string&) { ++calls; });
    // Drops the registration's "add" notice so that any notice left afterwards would come from the
    // bad messages.
    notifications.clear();
    // Non-JSON text, a JSON array, an object without functionName, a non-string functionName and
    // an empty message; none may reach pay.
    for (const char* message : {"not json", "[1,2]", "{\"value\":\"v\"}", "{\"functionName\":3}", ""}) {
        ExternalInterface::callFromJs(message);
    }
    oskit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(notifications.empty());
    EXPECT_TRUE(logged("ExternalInterface: length of functionName is 0."));
}

// A game's message nested deeper than the parser's limit is refused, however deep: it neither
// reaches the host nor takes the process down.
TEST_F(ExternalInterfaceTest, DeeplyNestedMessagesAreRefused) {
    int calls = 0;
    ExternalInterface::registerNative("pay", [&](const std::string&) { ++calls; });
    // The message is prefix + 2 × depth + 1 bytes, which is under kMaxMessageBytes because 64
    // levels are spared, so the size check passes and only the nesting check can refuse it.
    const std::size_t depth = ExternalInterface::kMaxMessageBytes / 2 - 64;
    const std::string prefix = "{\"functionName\":\"pay\",\"value\":";
    ExternalInterface::callFromJs(prefix + std::string(depth, '[') + std::string(depth, ']') + "}");
    // Unclosed braces with no member names are refused as well, with nothing reaching the host.
    ExternalInterface::callFromJs(prefix + std::string(depth, '{') + "}");
    oskit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(logged("ExternalInterface: message is not a JSON object."));
}

TEST_F(ExternalInterfaceTest, NonTextValueReachesHostAsItsJson) {
    std::vector<std::string> received;
    ExternalInterface::registerNative("reportRole", [&](const std::string& v) { received.push_back(v); });
    // An object value arrives at the host as its compact JSON text, and a message without value
    // arrives as an empty string.
    eval("tavix_native.sendInfoToPlugin(JSON.stringify({functionName: 'reportRole', value: {type: 1}}))");
    eval("tavix_native.sendInfoToPlugin(JSON.stringify({functionName: 'reportRole'}))");
    oskit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(received, (std::vector<std::string>{"{\"type\":1}", ""}));
}

TEST_F(ExternalInterfaceTest, RegistrationRefusesPipeAndReplacesDuplicateWithOneWarning) {
    std::vector<std::string> calls;
    // A name containing '|' is never registered and posts no "add" notice.
    ExternalInterface::registerNative("a|b", [&](const std::string&) { calls.push_back("pipe"); });
    EXPECT_FALSE(ExternalInterface::isRegistered("a|b"));
    EXPECT_TRUE(notifications.empty());
    EXPECT_TRUE(logged("Warning: function name (a|b) have illegal character"));

    ExternalInterface::registerNative("exit", [&](const std::string&) { calls.push_back("first"); });
    // The second registration logs the duplicate warning once and replaces the first function, so
    // only "second" runs.
    ExternalInterface::registerNative("exit", [&](const std::string&) { calls.push_back("second"); });
    int warnings = 0;
    for (const LogLine& line : lines) {
        warnings += line.text == "Warning: exit already exists.";
    }
    EXPECT_EQ(warnings, 1);
    ExternalInterface::callNative("exit", "");
    oskit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
}

TEST_F(ExternalInterfaceTest, QueuedHostBlockSurvivesResetAndReplacement) {
    std::vector<std::string> calls;
    ExternalInterface::registerNative("share", [&](const std::string& v) { calls.push_back("old " + v); });
    // This call is queued with the function registered at that moment, so neither the later
    // replacement nor reset() changes or cancels it.
    ExternalInterface::callNative("share", "1");
    ExternalInterface::registerNative("share", [&](const std::string& v) { calls.push_back("new " + v); });
    ExternalInterface::reset();
    oskit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, std::vector<std::string>{"old 1"});
    EXPECT_FALSE(ExternalInterface::isRegistered("share"));
    // reset() clears the registry and posts the last notice, with empty name and value.
    EXPECT_EQ(ops().back(), "reset::");
}

TEST_F(ExternalInterfaceTest, DebugLogNamesTheFunctionButNeverShowsTheValue) {
    // In debug mode the log names the function and gives the value's length, 12 bytes for the
    // 12-character secret, but never its text.
    native.setDebugMode(true);
    ExternalInterface::registerNative("login", [](const std::string&) {});
    const std::string secret = "token-5f2a9c";
    ExternalInterface::callFromJs("{\"functionName\":\"login\",\"value\":\"" + secret + "\"}");
    ExternalInterface::callJs("goToLogin", secret, &native);
    EXPECT_TRUE(logged("External: ToNative -> login(12 bytes)"));
    EXPECT_TRUE(logged("External: ToJS -> goToLogin(12 bytes)"));
    EXPECT_FALSE(logged(secret));
}

TEST_F(ExternalInterfaceTest, RuntimeEventsReachRegisteredHostFunctions) {
    std::vector<std::string> seen;
    for (const char* name : {"@onState", "@onError", "@onJSError"}) {
        ExternalInterface::registerNative(
            name, [&seen, name](const std::string& v) { seen.push_back(std::string(name) + " " + v); });
    }
    ExternalInterface::reportState("running");
    // The url keeps its escaped quotes, the empty path is left out and the numeric code arrives as
    // text; the nullptr report that follows delivers nothing, as only three entries are expected.
    ExternalInterface::reportLoadError("{\"url\":\"https://h/a \\\"b\\\".html\",\"path\":\"\",\"code\":404}");
    ExternalInterface::reportLoadError(nullptr);
    ExternalInterface::reportJsError("ReferenceError: x");
    oskit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(seen,
              (std::vector<std::string>{
                  "@onState {\"state\":\"running\"}",
                  "@onError {\"error\":\"load\",\"url\":\"https://h/a \\\"b\\\".html\",\"code\":\"404\"}",
                  "@onJSError ReferenceError: x",
              }));
}

TEST_F(ExternalInterfaceTest, GlobalEventsGoToScriptAtOnceWithTheirSpacing) {
    // Global events bypass the main-callback queue and reach invokeCallback during the call as
    // RTGlobalEvent; a data member is added only when data is not null.
    ExternalInterface::sendGlobalEvent("CompassChange", nullptr);
    ExternalInterface::sendGlobalEvent("AccelerometerChange", "{\"x\":1}");
    EXPECT_EQ(evalText("invoked.map(function(j) { return JSON.parse(j).functionName + ' ' +"
                       " JSON.parse(j).value; }).join('\\n')"),
              "RTGlobalEvent {\"cmd\": \"CompassChange\"}\n"
              "RTGlobalEvent {\"cmd\": \"AccelerometerChange\",\"data\":{\"x\":1}}");
}

TEST_F(ExternalInterfaceTest, HostCallWithoutScriptHandlerIsDroppedQuietly) {
    // Without invokeCallback the queued call is dropped with no ERROR line, while callJs with a
    // null context logs that the bridge is unregistered.
    eval("delete tavix_native.invokeCallback");
    ExternalInterface::queueCallJs("reload", "", &native);
    tasks.runMainCallbacks();
    EXPECT_TRUE(linesWithTag("ERROR").empty());
    ExternalInterface::callJs("reload", "", nullptr);
    EXPECT_TRUE(logged("ExternalInterface is unregistered"));
}

TEST_F(ExternalInterfaceTest, HostAnswerQueuedForAnEndedContextIsDropped) {
    ExternalInterface::queueCallJs("goToLogin", "{}", &native);
    RecordingContext reloaded;
    // The answer was queued for native; running the callbacks while another context is current
    // drops it with a log line instead of delivering it to native's script.
    NativeContext::setCurrent(&reloaded);
    tasks.runMainCallbacks();
    NativeContext::setCurrent(&native);
    EXPECT_EQ(evalText("invoked.length"), "0");
    EXPECT_TRUE(logged("ExternalInterface: goToLogin dropped, its context has ended"));
}

// Uses a plain NativeContext and its own engine instead of the fixture. Enabling the console and
// an uncaught script error both reach the registered @ functions once the run loop drains; reset()
// is called by hand because no TearDown runs.
TEST(ExternalInterface, EngineEventsOfAPlainContextGoThroughTheBridge) {
    NativeContext plain;
    std::vector<std::string> seen;
    for (const char* name : {"@enableConsole", "@onJSError"}) {
        ExternalInterface::registerNative(name, [&seen, name](const std::string& value) {
            seen.push_back(std::string(name) + " " + value);
        });
    }
    ScriptEngine engine(&plain);
    engine.init();
    engine.setConsoleEnabled(true);
    engine.evaluateScript("throw new TypeError('bad')", "tavix://test/throw.js");
    engine.destroy();
    oskit::RunLoop::main().runUntilIdle();
    ExternalInterface::reset();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "@enableConsole true");
    // Only the prefix is compared, since the error text can carry more after the message.
    EXPECT_EQ(seen[1].rfind("@onJSError TypeError: bad", 0), 0u) << seen[1];
}

}  // namespace
}  // namespace tavix::test
