/*
 * Tests the script-facing native function table, tavix_native, on a running engine with timers, a
 * current native context and a scratch data folder. One table lists the functions, each with
 * typical arguments and the shape of its result with and without arguments. One test proves that
 * table covers exactly the object's functions, and another calls every row through describe(). The
 * remaining tests each pin one behaviour. These include option lookup, capability names, Latin-1
 * base64 and charset decoding over resizable buffers. They also cover system info, the user agent,
 * battery files, brightness limits, log sinks, script loading, reload, the clock and swapping a
 * function's back end.
 */
#include "runtime/core/TavixNativeObject.h"

#include "oskit/app/AppPaths.h"
#include "runtime/core/AlertQueue.h"
#include "runtime/core/TavixNativeSystem.h"
#include "runtime/core/Timers.h"
#include "tests/runtime/core/ScratchDirectory.h"
#include "tests/runtime/core/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tavix::test {
namespace {

// A running engine with timers, an app data folder for the vendor id, and `describe(value)` in
// script: "null", "undefined", the type alone, or with `exact` the type and the JSON of the value.
class TavixNativeTest : public EngineTest {
protected:
    // The data folder, timers and native context are made current before start(), as the engine
    // runs from then on. describe needs the running engine, so it is defined last.
    void SetUp() override {
        EngineTest::SetUp();
        oskit::AppPaths::setDataDirectory(scratch / "data");
        Timers::setCurrent(&timers);
        NativeContext::setCurrent(&native);
        start();
        eval(
            "function describe(r, exact) { return r === null ? 'null' : r === undefined ? 'undefined' :"
            " exact ? typeof r + ':' + JSON.stringify(r) : typeof r; }");
    }
    // Teardown undoes SetUp in reverse. Alerts and timers are cleared while the engine still
    // exists, then the current pointers are unset, EngineTest destroys the engine, and the data
    // folder is reset last.
    void TearDown() override {
        dismissAllAlerts();
        timers.clear();
        Timers::setCurrent(nullptr);
        NativeContext::setCurrent(nullptr);
        EngineTest::TearDown();
        oskit::AppPaths::reset();
    }

    // Kept as a member so the folder outlives the engine that uses it.
    ScratchDirectory scratch;
    Timers timers;
};

// One row per function: name is the property on tavix_native, and args is the source text placed
// between the call's parentheses.
struct FunctionCase {
    const char* name;
    const char* args;
    // describe() of the result with these arguments and with none; a bare type where the value
    // depends on the machine.
    const char* typical;
    const char* missing;
};

// A single seven-value argument list, reused by the three request functions.
const char* const kRequest = "'http://127.0.0.1/a', 'get', '', null, false, {}, 0";

// An expected value with a colon is compared as exact JSON; without one, only the type is checked.
// Rows whose two columns differ belong to functions that read their arguments. For example,
// requireSource gives number:42 for '6 * 7' but undefined with no arguments, and addTimer gives
// some number but 0 without a function.
const std::vector<FunctionCase> kFunctionCases = {
    {"getUserAgent", "", "string", "string"},
    {"getPlatform", "", "string", "string"},
    {"getSystemInfo", "", "string", "string"},
    {"getVersion", "", "string:\"1.1.2\"", "string:\"1.1.2\""},
    {"loglevel", "'debug'", "undefined", "undefined"},
    {"reload", "'http://127.0.0.1/'", "undefined", "undefined"},
    {"alert", "'hello'", "undefined", "undefined"},
    {"enableConsole", "true", "undefined", "undefined"},
    {"loadArchive", "'/missing.zip'", "boolean:false", "boolean:false"},
    {"setKeepScreenOn", "true", "undefined", "undefined"},
    {"getBatteryInfo", "{onSuccess: function() {}}, true", "undefined", "undefined"},
    {"setClipboardData", "'copied'", "boolean:true", "boolean:true"},
    {"getClipboardData", "", "string", "string"},
    {"onNetworkStatusChange", "{}", "undefined", "undefined"},
    {"getNetworkType", "", "string:\"\"", "string:\"\""},
    {"setScreenBrightness", "0.5", "undefined", "undefined"},
    {"getScreenBrightness", "", "number", "number"},
    {"startSensor", "1, 0", "undefined", "undefined"},
    {"stopSensor", "1", "undefined", "undefined"},
    {"vibrate", "15", "undefined", "undefined"},
    {"btoa_atob", "'hi', true", "string:\"aGk=\"", "string"},
    {"decodeCharset", "new Uint8Array([0xd6, 0xd0, 0x41]), 'gb18030', false", "string:\"\u4e2dA\"", "null"},
    {"require", "'tavix://native/none.js'", "undefined", "undefined"},
    {"requireSource", "'6 * 7', 'tavix://test/six.js'", "number:42", "undefined"},
    {"gc", "", "undefined", "undefined"},
    {"uncaughtPromise", "null, 'stack'", "undefined", "undefined"},
    {"getWindowInnerWidth", "", "number", "number"},
    {"getWindowInnerHeight", "", "number", "number"},
    {"setCanvasStyleLeft", "10", "undefined", "undefined"},
    {"setCanvasStyleTop", "10", "undefined", "undefined"},
    {"setCanvasStyleWidth", "300", "undefined", "undefined"},
    {"setCanvasStyleHeight", "150", "undefined", "undefined"},
    {"getCanvasStyleTop", "", "number", "number"},
    {"getCanvasStyleLeft", "", "number", "number"},
    {"getCanvasStyleWidth", "", "number", "number"},
    {"getCanvasStyleHeight", "", "number", "number"},
    {"setCanvasStyleTransform", "1, 0, 0, 1, 0, 0", "undefined", "undefined"},
    {"getDevicePixelRatio", "", "number", "number"},
    {"createCanvas", "false", "null", "null"},
    {"getContext", "null, 0, 0", "null", "null"},
    {"nrSetCanvasScaleFactor", "1, 1, 1", "undefined", "undefined"},
    {"getOption", "'no.such.option'", "null", "null"},
    {"setFrameRate", "30", "undefined", "undefined"},
    {"loadResource", kRequest, "number:-1", "undefined"},
    {"loadResourceSync", kRequest, "undefined", "undefined"},
    {"httpRequest", kRequest, "number:-1", "number:-1"},
    {"abortNetworkTask", "3", "undefined", "undefined"},
    {"readResource", "'http://127.0.0.1/a', {}, 0, true", "undefined", "undefined"},
    {"addTimer", "function() {}, 10, false", "number", "number:0"},
    {"removeTimer", "1", "undefined", "undefined"},
    {"performanceNow", "", "number", "number"},
    {"log", "1, 'hello'", "undefined", "undefined"},
    {"sendInfoToPlugin", "'{}'", "undefined", "undefined"},
    {"localStorageGetItemKeyList", "", "string", "string"},
    {"localStorageSetItem", "'k', 'v'", "undefined", "undefined"},
    {"localStorageGetItem", "'absent'", "null", "null"},
    {"localStorageRemoveItem", "'k'", "undefined", "undefined"},
    {"localStorageClear", "", "undefined", "undefined"},
    {"sessionStorageSetItem", "'k', 'v'", "undefined", "undefined"},
    {"sessionStorageGetItem", "'absent'", "null", "null"},
    {"sessionStorageRemoveItem", "'k'", "undefined", "undefined"},
    {"sessionStorageClear", "", "undefined", "undefined"},
    {"sessionStorageGetItemKeyList", "", "string", "string"},
    {"webStorageChangeCount", "", "number:-1", "number:-1"},
    {"capability", "'Promise'", "boolean:true", "boolean:false"},
    {"sendFpsLog", "'fps 60', 0", "undefined", "undefined"},
    {"nrInit", "", "undefined", "undefined"},
    {"nrSetRenderMode", "1", "undefined", "undefined"},
    {"nrResize", "640, 480", "undefined", "undefined"},
    {"nrUpdate", "new ArrayBuffer(8)", "undefined", "undefined"},
    {"nrUpdateCallbackList", "16", "undefined", "undefined"},
    {"nrRender", "", "undefined", "undefined"},
    {"nrRenderDisplayObject", "99, 1, true, 0, 0, 0, 0", "undefined", "undefined"},
    {"nrRenderDisplayObject2", "99, 0, 0, false", "undefined", "undefined"},
    {"nrSendTextFieldData", "1, 'text'", "undefined", "undefined"},
    {"nrLocalToGlobal", "99, 1, 2", "string:\"0,0\"", "string:\"0,0\""},
    {"nrGlobalToLocal", "99, 1, 2", "string:\"0,0\"", "string:\"0,0\""},
    {"nrGetPixels", "0, 0, 1, 1, new Uint8Array(4)", "undefined", "undefined"},
    {"nrActiveBuffer", "0, 640, 480", "undefined", "undefined"},
    {"nrSetCustomFont", "'Font', '/fonts/a.ttf'", "undefined", "undefined"},
    {"nrGetTextFieldWidth", "99", "number:-1", "number:-1"},
    {"nrGetTextFieldHeight", "99", "number:-1", "number:-1"},
    {"nrGetTextWidth", "99", "number:-1", "number:-1"},
    {"nrGetTextHeight", "99", "number:-1", "number:-1"},
    {"toDataUrl", "new Uint8Array(4), 1, 1", "string", "string"},
    {"saveToFile", "'a.png', 'data:image/png;base64,'", "undefined", "undefined"},
    {"gameLoadFont", "'fonts/a.ttf'", "string", "string"},
    {"getTextHeight", "'Font', 'text', 12, false, false", "number", "number"},
    {"webLoadFont", "'fonts/a.ttf'", "string:\"\"", "string:\"\""},
    {"webLoadFontData", "new Uint8Array([1, 2, 3])", "string:\"\"", "string:\"\""},
};

TEST_F(TavixNativeTest, ObjectHoldsTheFunctionTableInOrder) {
    std::string names;
    std::set<std::string> distinct;
    // Builds the comma-joined table names and a set of them. If the set holds fewer than
    // kFunctionCount names, the table has a duplicate.
    for (const ScriptFunctionEntry& entry : TavixNativeObject::functions()) {
        names += (names.empty() ? "" : ",") + std::string(entry.name);
        distinct.insert(entry.name);
    }
    EXPECT_EQ(distinct.size(), TavixNativeObject::kFunctionCount);
    const std::string count = std::to_string(TavixNativeObject::kFunctionCount);
    // The first kFunctionCount keys of tavix_native must be the table's names in table order, and
    // each of them a function.
    EXPECT_EQ(evalText(("Object.keys(tavix_native).slice(0, " + count + ").join()").c_str()), names);
    EXPECT_EQ(evalText(("Object.keys(tavix_native).slice(0, " + count + ").every(function(k) {"
                        " return typeof tavix_native[k] === 'function'; })")
                           .c_str()),
              "true");
    std::set<std::string> covered;
    for (const FunctionCase& row : kFunctionCases) {
        covered.insert(row.name);
    }
    // Every function needs a row in kFunctionCases and every row must name a real function, so
    // adding a function without a case fails here.
    EXPECT_EQ(covered, distinct);
}

TEST_F(TavixNativeTest, EveryFunctionAnswersTypicalAndMissingArgumentsWithItsResultShape) {
    for (const FunctionCase& row : kFunctionCases) {
        SCOPED_TRACE(row.name);
        // A colon in the expected text turns on describe's exact mode. "string:\"1.1.2\"" compares
        // the value as well, while "string" compares only the type.
        bool typicalExact = std::string(row.typical).find(':') != std::string::npos;
        bool missingExact = std::string(row.missing).find(':') != std::string::npos;
        std::string call = std::string("tavix_native.") + row.name;
        // For getVersion the source becomes describe(tavix_native.getVersion(), true), and then
        // the same call with no arguments.
        EXPECT_EQ(
            evalText(("describe(" + call + "(" + row.args + "), " + (typicalExact ? "true" : "false") + ")")
                         .c_str()),
            row.typical);
        EXPECT_EQ(evalText(("describe(" + call + "(), " + (missingExact ? "true" : "false") + ")").c_str()),
                  row.missing);
    }
    // Nothing reached the uncaught-exception path.
    for (const LogLine& line : lines) {
        // Every captured line is scanned, whatever its tag.
        EXPECT_EQ(line.text.find("JS Error"), std::string::npos) << line.text;
    }
}

TEST_F(TavixNativeTest, GetOptionTellsUnsetFromEmpty) {
    // A name set to empty text must come back as an empty string, while a name never set gives
    // null.
    setOptionString("empty", "");
    setOptionString("Entry", "index.html");
    EXPECT_EQ(evalText("[describe(tavix_native.getOption('empty'), true), describe(tavix_native.getOption("
                       "'Entry'), true), describe(tavix_native.getOption('unset'), true)].join(' ')"),
              "string:\"\" string:\"index.html\" null");
}

TEST_F(TavixNativeTest, CapabilityKnowsOnlyTheExactNamePromise) {
    // Only the exact name counts: a change of case, a trailing space, empty text and other names
    // all give false.
    EXPECT_EQ(evalText("['Promise', 'promise', 'PROMISE', 'Promise ', '', 'WebGL'].map(function(n) {"
                       " return tavix_native.capability(n); }).join()"),
              "true,false,false,false,false,false");
}

TEST_F(TavixNativeTest, BtoaAtobWorksOnLatin1CodePoints) {
    struct Row {
        const char* name;
        const char* call;
        const char* expected;
    };
    // Worked rows: the single code point 233 is byte E9, which encodes to 6Q==. A character above
    // 255 makes the whole result empty rather than being skipped. On decode, space and newline lie
    // outside the alphabet and are dropped.
    const std::vector<Row> rows = {
        {"ascii encodes as is", "btoa_atob('hello', true)", "aGVsbG8="},
        {"U+00E9 encodes its one byte E9", "btoa_atob('\\u00e9', true)", "6Q=="},
        {"E9 decodes to U+00E9", "btoa_atob('6Q==', false) === '\\u00e9'", "true"},
        {"FF decodes to U+00FF", "btoa_atob('/w==', false).charCodeAt(0)", "255"},
        {"above 255 encodes to nothing", "btoa_atob('a\\u20acb', true)", ""},
        {"astral character encodes to nothing", "btoa_atob('\\ud83d\\ude00', true)", ""},
        {"characters outside the alphabet are skipped", "btoa_atob('aGV s\\nbG8=', false)", "hello"},
        {"empty decodes to empty", "btoa_atob('', false)", ""},
        {"NUL encodes as byte 0", "btoa_atob('\\u0000a', true)", "AGE="},
        {"byte 0 decodes to NUL and the text goes on", "btoa_atob('AGE=', false) === '\\u0000a'", "true"},
        {"round trip of every Latin-1 byte",
         "(function() { var s = ''; for (var i = 1; i < 256; i++) s += String.fromCharCode(i);"
         " return tavix_native.btoa_atob(tavix_native.btoa_atob(s, true), false) === s; })()",
         "true"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows that start with '(' are whole expressions that name tavix_native themselves; the
        // rest get the prefix added.
        std::string source = row.call[0] == '(' ? row.call : std::string("tavix_native.") + row.call;
        EXPECT_EQ(evalText(source.c_str()), row.expected);
    }
    // The UTF-8 bytes of the decoded character, as native code sees them.
    EXPECT_EQ(jsValueToStdString(ScriptValue{context(), eval("tavix_native.btoa_atob('6Q==', false)")}),
              "\xC3\xA9");
}

// Converting the charset name runs script, which can shrink a resizable buffer under the bytes or
// the pending count: the call must see both as they are once the other arguments are converted.
TEST_F(TavixNativeTest, DecodeCharsetTakesItsBuffersAfterConvertingTheCharset) {
    // Both buffers are resizable. shrink resizes them from inside its toString, which runs when
    // the charset argument is converted.
    eval("var bytes = new ArrayBuffer(65536, {maxByteLength: 131072}); new Uint8Array(bytes).fill(0x41);"
         "var held = new ArrayBuffer(65536, {maxByteLength: 131072}); var pending = new Int32Array(held);"
         "pending[0] = 7;"
         "var shrink = {toString() { bytes.resize(2); held.resize(0); return 'utf-8'; }};");
    // After the shrink only 2 of the 65536 bytes remain, so the result has two characters. pending
    // now covers no bytes at all.
    EXPECT_EQ(evalText("tavix_native.decodeCharset(new Uint8Array(bytes), shrink, false, pending)"), "AA");
    EXPECT_EQ(evalText("pending.length + ',' + held.byteLength"), "0,0");
    // Unshrunk, the same call still decodes a stream chunk and reports the cut-off bytes.
    EXPECT_EQ(evalText("var p = new Int32Array(1);"
                       "tavix_native.decodeCharset(new Uint8Array([0x41, 0xe4, 0xb8]), 'utf-8', false, p) + p[0]"),
              "A2");
}

TEST_F(TavixNativeTest, SystemInfoKeepsItsMemberOrderAndScreenFacts) {
    // Screen facts and language are process-wide. The test sets them, reads the JSON twice, then
    // clears both.
    TavixNative::setScreenFacts({"landscapeLeft", 375, 812, true, 44});
    setOptionString("systemLanguage", "en");
    std::string info = evalText("tavix_native.getSystemInfo()");
    // The order of the keys is part of what is checked, not just their presence.
    EXPECT_EQ(evalText("Object.keys(JSON.parse(tavix_native.getSystemInfo())).join()"),
              "brand,model,platform,system,orientation,language,physicalScreen,cutout,idfv");
    EXPECT_NE(info.find("\"platform\":\"ios\",\"system\":\""), std::string::npos) << info;
    // Sizes come out as JSON doubles such as 375.0, and the cutout has width 0 and the given
    // height 44.
    EXPECT_NE(info.find("\"orientation\":\"landscapeLeft\",\"language\":\"en\","
                        "\"physicalScreen\":{\"width\":375.0,\"height\":812.0},"
                        "\"cutout\":{\"width\":0.0,\"height\":44.0},\"idfv\":\""),
              std::string::npos)
        << info;

    // With empty facts the cutout key disappears, orientation falls back to portrait, and an empty
    // language falls back to zh.
    TavixNative::setScreenFacts({});
    setOptionString("systemLanguage", "");
    EXPECT_EQ(evalText("var i = JSON.parse(tavix_native.getSystemInfo());"
                       " [Object.keys(i).join(), i.orientation, i.language].join(' ')"),
              "brand,model,platform,system,orientation,language,physicalScreen,idfv portrait zh");
}

TEST_F(TavixNativeTest, UserAgentHasTheBrowserFormWithUnderscoredVersion) {
    std::string agent = evalText("tavix_native.getUserAgent()");
    const std::string tail =
        " like Mac OS X) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/61.0.2883.95 Mobile Safari/537.36 "
        "TavixNative";
    // The agent must start with the browser prefix and end with the fixed tail. The word just
    // before the tail is the version, and it must contain no dot.
    ASSERT_EQ(agent.rfind("Mozilla/5.0 (", 0), 0u) << agent;
    ASSERT_GT(agent.size(), tail.size());
    EXPECT_EQ(agent.substr(agent.size() - tail.size()), tail);
    std::string version = agent.substr(0, agent.size() - tail.size());
    // Cutting at the last space keeps only the final token before the tail, for example a token
    // like 12_4.
    version = version.substr(version.rfind(' ') + 1);
    EXPECT_EQ(version.find('.'), std::string::npos) << agent;
}

TEST_F(TavixNativeTest, BatteryComesFromPowerSuppliesOrIsUnknown) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* expected;
    };
    // A level of -100 with isCharging false marks no battery, and a mains supply alone counts as
    // none. A status of Full counts as charging.
    const std::vector<Row> rows = {
        {"no power supplies", {}, "{\"level\":-100.0,\"isCharging\":false}"},
        {"mains only", {{"AC/type", "Mains\n"}}, "{\"level\":-100.0,\"isCharging\":false}"},
        {"discharging battery",
         {{"AC/type", "Mains\n"},
          {"BAT0/type", "Battery\n"},
          {"BAT0/capacity", "57\n"},
          {"BAT0/status", "Discharging\n"}},
         "{\"level\":57.0,\"isCharging\":false}"},
        {"charging battery",
         {{"BAT1/type", "Battery\n"}, {"BAT1/capacity", "8\n"}, {"BAT1/status", "Charging\n"}},
         "{\"level\":8.0,\"isCharging\":true}"},
        {"full battery",
         {{"BAT0/type", "Battery\n"}, {"BAT0/capacity", "100\n"}, {"BAT0/status", "Full\n"}},
         "{\"level\":100.0,\"isCharging\":true}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh folder, so one row's supply files never reach the next.
        ScratchDirectory supplies;
        for (const auto& [path, contents] : row.files) {
            supplies.write(path, contents);
        }
        // The path variant returns the JSON text directly, with the level written as a double.
        EXPECT_EQ(TavixNative::getBatteryInfo(supplies.path()), row.expected);
    }
    // The callback runs before the script call returns.
    EXPECT_EQ(evalText("var got = null; tavix_native.getBatteryInfo({onSuccess: function(j) { got = j; }});"
                       " Object.keys(JSON.parse(got)).join()"),
              "level,isCharging");
}

TEST_F(TavixNativeTest, ScreenBrightnessIsClampedToItsRange) {
    // Brightness is kept within 0.1 to 1.0. 0, -1, NaN and a missing argument all give the lower
    // bound 0.1, and 5 gives 1.0.
    const std::vector<std::pair<const char*, double>> rows = {
        {"0", 0.1}, {"5", 1.0}, {"0.5", 0.5}, {"NaN", 0.1}, {"-1", 0.1}, {"", 0.1},
    };
    for (const auto& [argument, expected] : rows) {
        SCOPED_TRACE(argument);
        eval((std::string("tavix_native.setScreenBrightness(") + argument + ")").c_str());
        // Compared in single precision, with a few ulps of tolerance.
        EXPECT_FLOAT_EQ(static_cast<float>(jsValueToNumber(
                            ScriptValue{context(), eval("tavix_native.getScreenBrightness()")})),
                        static_cast<float>(expected));
    }
}

TEST_F(TavixNativeTest, ClipboardKeepsTheLastText) {
    // The text set from script comes back from getClipboardData, checked here as its UTF-8 bytes.
    EXPECT_EQ(evalText("tavix_native.setClipboardData('\\u4f60\\u597d'); tavix_native.getClipboardData()"),
              "\xE4\xBD\xA0\xE5\xA5\xBD");
}

TEST_F(TavixNativeTest, LogsAndBoardLinesReachTheirSinks) {
    // Level 0 goes to JS:DEBUG and level 3 to JS:ERROR, while 4 and -1 are dropped. sendFpsLog
    // goes to the host's boardLog with its type, not to the log.
    eval(
        "tavix_native.log(0, 'd'); tavix_native.log(3, 'e'); tavix_native.log(4, 'dropped');"
        " tavix_native.log(-1, 'dropped'); tavix_native.sendFpsLog('slow frame', 1)");
    EXPECT_EQ(linesWithTag("JS:DEBUG").size(), 1u);
    ASSERT_EQ(linesWithTag("JS:ERROR").size(), 1u);
    EXPECT_EQ(linesWithTag("JS:ERROR")[0].text, "e");
    for (const LogLine& line : lines) {
        EXPECT_EQ(line.text.find("dropped"), std::string::npos);
    }
    ASSERT_EQ(native.boardLines.size(), 1u);
    EXPECT_EQ(native.boardLines[0], std::make_pair(1, std::string("slow frame")));
}

TEST_F(TavixNativeTest, StubsLogTheirNamesAsErrors) {
    // Each of these functions logs its qualified name under the ERROR tag, in call order.
    eval("tavix_native.onNetworkStatusChange({}); tavix_native.getNetworkType(); tavix_native.vibrate(10)");
    std::vector<std::string> errors;
    for (const LogLine& line : linesWithTag("ERROR")) {
        errors.push_back(line.text);
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"TavixNative::onNetworkStatusChange",
                                                "TavixNative::getNetworkType", "TavixNative::vibrate"}));
}

TEST_F(TavixNativeTest, RequireSourceGivesTheValueOrUndefinedWhenItThrows) {
    // The result is the value of the source's last expression: fromSource * 2 = 10.
    EXPECT_EQ(evalText("tavix_native.requireSource('var fromSource = 5; fromSource * 2', 'tavix://t/a.js')"),
              "10");
    EXPECT_EQ(evalText("typeof tavix_native.requireSource('throw new Error(\"x\")', 'tavix://t/bad.js')"),
              "undefined");
    // A throwing source gives undefined, and the failure shows up as a log line naming its URL.
    bool reported = false;
    for (const LogLine& line : lines) {
        reported = reported || line.text == "load tavix://t/bad.js error";
    }
    EXPECT_TRUE(reported);
}

TEST_F(TavixNativeTest, EnableConsoleTellsTheHost) {
    eval("tavix_native.enableConsole(true)");
    ASSERT_FALSE(native.nativeCalls.empty());
    // The host receives a native call named @enableConsole with the flag as text.
    EXPECT_EQ(native.nativeCalls.back(), std::make_pair(std::string("@enableConsole"), std::string("true")));
}

TEST_F(TavixNativeTest, ReloadAndClockReachTheCurrentContext) {
    double seconds = 100.0;
    // The clock is injected so time is under the test's control: 0.25 s after startClock,
    // performanceNow reads 250 milliseconds.
    native.setClock([&seconds] { return seconds; });
    native.startClock();
    seconds += 0.25;
    EXPECT_EQ(evalText("tavix_native.performanceNow()"), "250");
    // An empty URL only marks a reload as pending and leaves Entry unset; a real URL is stored as
    // the Entry option.
    eval("tavix_native.reload('')");
    EXPECT_TRUE(native.reloadPending());
    EXPECT_EQ(getOptionString("Entry", "unset"), "unset");
    eval("tavix_native.reload('http://127.0.0.1/next.html')");
    EXPECT_EQ(getOptionString("Entry", ""), "http://127.0.0.1/next.html");
}

// Replacement callback installed below, always returning the string "other".
JSValueRef versionFromElsewhere(JSContextRef context, JSObjectRef, JSObjectRef, size_t, const JSValueRef[],
                                JSValueRef*) {
    return makeJsStringValue(context, "other");
}

TEST_F(TavixNativeTest, InstalledBackEndServesTheNextEngine) {
    // The current getVersion callback is saved so it can be put back at the end, since the table
    // is shared by every engine started later.
    JSObjectCallAsFunctionCallback original = nullptr;
    for (const ScriptFunctionEntry& entry : TavixNativeObject::functions()) {
        if (std::string(entry.name) == "getVersion") {
            original = entry.callback;
        }
    }
    // install refuses a name that is not in the table, and returns false.
    EXPECT_FALSE(TavixNativeObject::install("noSuchFunction", versionFromElsewhere));
    ASSERT_TRUE(TavixNativeObject::install("getVersion", versionFromElsewhere));
    // The new callback shows only in an engine started after install, so the engine is rebuilt;
    // TearDown destroys the new one.
    engine->destroy();
    start();
    EXPECT_EQ(evalText("tavix_native.getVersion()"), "other");
    TavixNativeObject::install("getVersion", original);
}

}  // namespace
}  // namespace tavix::test
