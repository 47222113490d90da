/*
 * Drives a ScriptEngine through the EngineTest fixture, whose eval and evalText run script and
 * whose lines, native.consoleEntries, native.nativeCalls and native.boardLines are checked
 * afterwards. Every test sets its options and native flags before start(). The tests cover what
 * tavix_native exposes, console logging and the console view, the reporting of errors and
 * unhandled rejections, the script time limit, touch and tick delivery, promise-reaction
 * checkpoints, empty-function detection, and the collection of wrapped objects.
 */
#include "runtime/core/NoOpFunction.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/core/ReactionCheckpoint.h"
#include "runtime/core/ScriptConsole.h"
#include "runtime/core/ScriptEngine.h"
#include "tests/runtime/core/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tavix::test {
namespace {

using ScriptEngineTest = EngineTest;

// Substring check for JSON entries and stack texts, whose exact form is only partly fixed.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(ScriptEngineTest, InitPublishesTavixNativeWithItsFlags) {
    // Run mode 2 is expected back as tavix_native.mode.
    native.setRunMode(2);
    start();
    // One joined string checks several flags at once; with no options set, 'internal' is absent
    // and jsinspector, nativeGLBatch and nativeRender are false.
    EXPECT_EQ(evalText("[typeof tavix_native, tavix_native.global === this, tavix_native.nativeConsole,"
                       " tavix_native.jsengine, tavix_native.jsinspector, 'internal' in tavix_native,"
                       " tavix_native.mode, tavix_native.nativeGLBatch, nativeRender].join()"),
              "object,true,true,jsc,false,false,2,false,false");
    ASSERT_TRUE(native.tavixNative());
    // The host's tavixNative wrapper is the same object script sees, and fromContext maps the
    // context back to this engine.
    EXPECT_EQ(native.tavixNative()->wrapper(), JSValueToObject(context(), eval("tavix_native"), nullptr));
    EXPECT_EQ(ScriptEngine::fromContext(context()), engine.get());
}

TEST_F(ScriptEngineTest, OptionsAndDebugModeSetTheirFlags) {
    native.setDebugMode(true);
    // "YES" turns nativeRender on, just as "true" turns nativeGLBatch on.
    setOptionString("nativeRender", "YES");
    setOptionString("nativeGLBatch", "true");
    ObjectRef<Probe> textInput = ObjectRef<Probe>::adopt(new Probe);
    native.textInput = textInput.get();
    start();
    EXPECT_EQ(evalText("[tavix_native.internal, nativeRender, tavix_native.nativeGLBatch,"
                       " typeof tavix_native.textInput].join()"),
              "true,true,true,object");
    EXPECT_TRUE(native.nativeRender());
    // Script gets the probe's own wrapper object.
    EXPECT_EQ(eval("tavix_native.textInput"), textInput->wrapper());
}

TEST_F(ScriptEngineTest, ConsoleMembersLogAtTheirLevels) {
    start();
    eval(
        "console.debug('d', 1); console.info('i'); console.log('l', true, null); console.warn('w');"
        " console.error('a', 1); console.log();");
    std::vector<std::pair<std::string, std::string>> expected = {
        {"JS:DEBUG", "d 1"}, {"JS:INFO", "i"},    {"JS:INFO", "l true null"},
        {"JS:WARNING", "w"}, {"JS:ERROR", "a 1"},
    };
    std::vector<std::pair<std::string, std::string>> seen;
    // Only JS: lines are kept; the argumentless console.log() adds no line, so five entries are
    // expected for six calls.
    for (const LogLine& line : lines) {
        if (line.tag.rfind("JS:", 0) == 0) {
            seen.emplace_back(line.tag, line.text);
        }
    }
    EXPECT_EQ(seen, expected);
    // Without the jsConsole option, nothing reaches the console view.
    EXPECT_TRUE(native.consoleEntries.empty());
}

TEST_F(ScriptEngineTest, ConsoleViewGetsEncodedArgsAndErrorStacks) {
    setOptionString("jsConsole", "true");
    start();
    eval(
        "tavix_native.encodeArgs = function() { return Array.prototype.map.call(arguments, String); };"
        "function report() { console.error('a', 1); } report(); console.log();");
    ASSERT_EQ(native.consoleEntries.size(), 1u);
    const std::string& entry = native.consoleEntries[0];
    EXPECT_TRUE(contains(entry, "\"type\":\"error\"")) << entry;
    EXPECT_TRUE(contains(entry, "\"args\":[\"a\",\"1\"]")) << entry;
    EXPECT_TRUE(contains(entry, "\"stack\":\"    at report (tavix://test/eval.js:1:")) << entry;
    // Turning the console off stops new entries and tells the host once, through @enableConsole
    // with "false".
    engine->setConsoleEnabled(false);
    eval("console.log('quiet')");
    EXPECT_EQ(native.consoleEntries.size(), 1u);
    ASSERT_EQ(native.nativeCalls.size(), 1u);
    EXPECT_EQ(native.nativeCalls[0], std::make_pair(std::string("@enableConsole"), std::string("false")));
}

TEST_F(ScriptEngineTest, NoLogcatOptionSilencesTheLogger) {
    // The value "1" is enough here: console.log still runs, but no JS:INFO line reaches the
    // logger.
    setOptionString("jsConsole.noLogcat", "1");
    start();
    eval("console.log('x')");
    EXPECT_TRUE(linesWithTag("JS:INFO").empty());
}

TEST_F(ScriptEngineTest, UncaughtErrorIsLoggedReportedAndHandedToOnError) {
    start();
    eval("var seen = ''; tavix_native.onError = function(e) { seen = e.message; };");
    // fail is defined on the script's first line and called on its second, which the two stack
    // frames must show.
    engine->runScript("function fail() { throw new Error('boom'); }\nfail();", "tavix://native/x.js", 0);
    EXPECT_EQ(evalText("seen"), "boom");
    std::vector<LogLine> errors = linesWithTag("ERROR");
    // Two ERROR lines are logged: the load failure with its URL, then "JS Error: " plus message
    // and stack; the host's @onJSError gets that same text without the prefix.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].text, "load tavix://native/x.js error");
    EXPECT_EQ(errors[1].text.rfind("JS Error: Error: boom\n    at fail (tavix://native/x.js:1:", 0), 0u)
        << errors[1].text;
    EXPECT_TRUE(contains(errors[1].text, "    at global code (tavix://native/x.js:2:")) << errors[1].text;
    ASSERT_EQ(native.nativeCalls.size(), 1u);
    EXPECT_EQ(native.nativeCalls[0].first, "@onJSError");
    EXPECT_EQ("JS Error: " + native.nativeCalls[0].second, errors[1].text);
    // The board gets the load line and the bare message, both at level 2.
    std::vector<std::pair<int, std::string>> board = {{2, "load tavix://native/x.js error"},
                                                      {2, "Error: boom"}};
    EXPECT_EQ(native.boardLines, board);
    // A throwing evaluateScript gives undefined instead of passing the exception on.
    EXPECT_TRUE(engine->evaluateScript("throw 1", "u").isUndefined());
}

// A script that never returns is ended at the time limit, in whatever entry it loops: the page's
// own code or a callback the frame step makes, also when the same function loops again once the
// engine has optimized it. It is reported as an error, and script runs again.
TEST_F(ScriptEngineTest, ScriptPastItsTimeLimitIsStoppedAndReported) {
    // The limit is 200 ms, given as a string option.
    setOptionString("script.timeLimit", "200");
    start();
    eval("var after = 0; tavix_native.onTick = function () { for (;;) {} };");
    const struct {
        const char* name;
        std::function<void()> run;
    } entries[] = {
        {"page script",
         [&] { engine->runScript("try { for (;;) {} } catch (e) { after = -1; }", "loop.js", 0); }},
        {"frame callback",
         [&] { CoreObject::callMethod(native.tavixNative().get(), VariantUndefined, "onTick", 0, nullptr); }},
        {"frame callback again",
         [&] { CoreObject::callMethod(native.tavixNative().get(), VariantUndefined, "onTick", 0, nullptr); }},
        {"frame callback a third time",
         [&] { CoreObject::callMethod(native.tavixNative().get(), VariantUndefined, "onTick", 0, nullptr); }},
    };
    for (const auto& entry : entries) {
        // Cleared for each entry, so each entry's report is checked on its own.
        lines.clear();
        native.nativeCalls.clear();
        entry.run();
        std::vector<LogLine> errors = linesWithTag("ERROR");
        ASSERT_FALSE(errors.empty()) << entry.name;
        EXPECT_EQ(errors[0].text, "Script ran past its time limit of 200 ms and was stopped") << entry.name;
        ASSERT_EQ(native.nativeCalls.size(), 1u) << entry.name;
        EXPECT_EQ(native.nativeCalls[0].first, "@onJSError");
        // The page script's catch would set after to -1, so "after += 1" giving 1 shows that the
        // stop skipped the catch and that script still runs afterwards.
        EXPECT_EQ(evalText("after += 1"), "1") << entry.name << ": the termination is not catchable";
        eval("after = 0");
    }
}

TEST_F(ScriptEngineTest, ErrorThrownByOnErrorIsNotReportedAgain) {
    start();
    eval("var calls = 0; tavix_native.onError = function(e) { calls++; throw new Error('again'); };");
    engine->runScript("throw new Error('first')", "tavix://native/y.js", 0);
    EXPECT_EQ(evalText("calls"), "1");
    std::vector<LogLine> errors = linesWithTag("ERROR");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(contains(errors[1].text, "Error: first")) << errors[1].text;
    // Only the first error reaches the host; the throw from onError is neither passed to onError
    // again nor reported.
    EXPECT_EQ(native.nativeCalls.size(), 1u);
    // Reporting is over: the next failure is reported again.
    engine->runScript("throw new Error('second')", "tavix://native/z.js", 0);
    EXPECT_EQ(native.nativeCalls.size(), 2u);
}

TEST_F(ScriptEngineTest, SyntaxErrorShowsUrlLineAndColumn) {
    start();
    engine->runScript("var ok = 1;\nvar x = ;", "tavix://native/bad.js", 0);
    std::vector<LogLine> errors = linesWithTag("ERROR");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].text, "load tavix://native/bad.js error");
    // The column reads 0 here; the message and the URL with line and column each end with a
    // newline.
    EXPECT_EQ(errors[1].text, "JS Error: SyntaxError: Unexpected token ';'\ntavix://native/bad.js:2:0\n");
}

TEST_F(ScriptEngineTest, UnhandledRejectionIsLoggedWithoutHostEvent) {
    setOptionString("jsConsole", "true");
    start();
    eval("var handled = 0; tavix_native.onError = function() { handled++; };");
    // A null promise is accepted.
    engine->reportUnhandledRejection(nullptr, eval("new Error('late')"));
    std::vector<LogLine> errors = linesWithTag("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.rfind("Uncaught (in promise): Error: late\n", 0), 0u) << errors[0].text;
    std::vector<std::pair<int, std::string>> board = {{2, "Uncaught (in promise): Error: late"}};
    EXPECT_EQ(native.boardLines, board);
    // Rejections skip both @onJSError and onError; with jsConsole on, they reach the console view
    // as the prefix and the message joined by a space.
    EXPECT_TRUE(native.nativeCalls.empty());
    EXPECT_EQ(evalText("handled"), "0");
    ASSERT_EQ(native.consoleEntries.size(), 1u);
    EXPECT_TRUE(contains(native.consoleEntries[0], "\"args\":[\"Uncaught (in promise) Error: late\"]"));
    engine->reportUnhandledRejection(nullptr, nullptr);
    // A null reason is printed as "null".
    EXPECT_EQ(linesWithTag("ERROR").back().text, "Uncaught (in promise): null\n");
}

TEST_F(ScriptEngineTest, TouchesTicksAndStackReachScript) {
    start();
    eval(
        "var got = ''; var ticks = 0;"
        "tavix_native.onTouch = function(t, ids, xs, ys) { got = t + '|' + ids + '|' + xs + '|' + ys; };"
        "tavix_native.tickPendingReject = function() { ticks++; };");
    // The second id is a 16-digit value that script must receive digit for digit.
    int64_t ids[2] = {7, 9007199254740991};
    float xs[2] = {1.5f, 2};
    float ys[2] = {3, 4.25f};
    engine->dispatchTouch(4, 2, ids, xs, ys);
    // Each array arrives comma-joined, and floats print in their shortest form, so 2.0f shows as
    // "2".
    EXPECT_EQ(evalText("got"), "4|7,9007199254740991|1.5,2|3,4.25");
    engine->tickPendingReject(true);
    engine->tickPendingReject(false);
    // The call with false does not run the hook, so two calls give one tick.
    EXPECT_EQ(evalText("ticks"), "1");
    engine->printStack();
    // printStack logs at ERROR with a "JS: PrintStack:" prefix followed by an Error's stack.
    EXPECT_EQ(linesWithTag("ERROR").back().text.rfind("JS: PrintStack: Error\n", 0), 0u);
}

// The adapters run the promise reactions queued so far after each listener of an event from
// outside, there and then: the continuation of an async function that awaits a plain value among
// them, which script cannot see queued. Not again from inside those reactions. They run under the
// engine's lock, which a callback from script does not hold: a reaction that allocates enough to
// meet the collector would otherwise stop the program.
TEST_F(ScriptEngineTest, ReactionsRunInTheOutermostCallWhenScriptAsks) {
    // Fails with a clear message, rather than a confusing mismatch later, when the checkpoint is
    // not available.
    ASSERT_TRUE(ReactionCheckpoint::available()) << "the engine's library no longer exports its checkpoint";
    start();
    // run() reports true from the listener and false from inside a reaction; the 300000 objects
    // make the reaction allocate enough to meet the collector.
    eval("var log = [], run = tavix_native._runReactions;"
         "tavix_native.onTouch = function () {"
         "  (async function () { await 0; var kept = [];"
         "    for (var i = 0; i < 300000; ++i) { kept.push({ i: i, text: 'n' + i }); }"
         "    log.push('awaited ' + kept.length); log.push('again ' + run()); })();"
         "  log.push('ran ' + run()); log.push('returned'); };");
    int64_t id = 1;
    float x = 0, y = 0;
    engine->dispatchTouch(0, 1, &id, &x, &y);
    // The order shows the awaited continuation ran inside run(), before "ran true" was pushed.
    EXPECT_EQ(evalText("log.join()"), "awaited 300000,again false,ran true,returned");
}

// The frame step leaves out a tickPendingReject that does nothing; every hook that does something,
// however close to empty its text, still runs, also after an empty one ran before it.
TEST_F(ScriptEngineTest, TickPendingRejectRunsEveryHookThatDoesSomething) {
    start();
    eval("var ticks = 0; tavix_native.tickPendingReject = function () {};");
    // An empty hook runs first, so each case below follows a call that did nothing.
    engine->tickPendingReject(true);
    const char* hooks[] = {
        "function () { ticks++; }",
        "function (a = ticks++) {}",
        "new Proxy(function () {}, { apply: function () { ticks++; } })",
        "(function () { var f = function () { ticks++; }; f.toString = function () { return 'function () {}'; };"
        " return f; })()",
        "{ tick() { ticks++; } }.tick",
        "() => { ticks++; }",
        "function /* ticks */ () { ticks++ }",
    };
    for (const char* hook : hooks) {
        SCOPED_TRACE(hook);
        eval((std::string("tavix_native.tickPendingReject = ") + hook + ";").c_str());
        const int before = std::stoi(evalText("ticks"));
        engine->tickPendingReject(true);
        engine->tickPendingReject(true);
        // Two calls must add exactly 2, even when toString claims an empty body, a default
        // parameter does the work, or a Proxy hides the function.
        EXPECT_EQ(std::stoi(evalText("ticks")), before + 2);
    }
}

TEST(NoOpFunctionTest, KnowsOnlyPlainEmptyFunctionsWithoutParameters) {
    // Only the function keyword with an empty parameter list and an empty body counts, with any
    // whitespace and name; generators, async functions, arrows, classes, text after the body and
    // native-code bodies do not.
    const std::pair<const char*, bool> cases[] = {
        {"function () {}", true},
        {"function(){}", true},
        {"function tick ( ) {\n}", true},
        {"function anonymous(\n) {\n\n}", true},
        {"function () { x(); }", false},
        {"function (a) {}", false},
        {"function* () {}", false},
        {"async function () {}", false},
        {"functionx() {}", false},
        {"function () {} extra", false},
        {"function () {\n    [native code]\n}", false},
        {"class {}", false},
        {"() => {}", false},
        {"", false},
    };
    for (const auto& [source, noOp] : cases) {
        EXPECT_EQ(NoOpFunction::isNoOpSource(source), noOp) << source;
    }
}

TEST_F(ScriptEngineTest, CollectGarbageReleasesFinalizedObjects) {
    start();
    // Counted first, so probes alive from elsewhere do not affect the checks.
    int before = Probe::s_alive;
    for (int i = 0; i < 50; ++i) {
        auto* probe = new Probe;
        wrapObject(context(), probe);
        probe->release();
    }
    releaseAllKeepAlive();
    // Keep-alive holds are dropped and a collection is forced first, so collectGarbage must then
    // leave no finalized object pending.
    collectNow();
    engine->collectGarbage();
    EXPECT_EQ(pendingFinalizedCount(), 0u);
    // At least one of the 50 probes is freed before destroy.
    EXPECT_LT(Probe::s_alive - before, 50);
    engine->destroy();
    // destroy frees the rest, returning to the starting count.
    EXPECT_EQ(Probe::s_alive, before);
}

}  // namespace
}  // namespace tavix::test
