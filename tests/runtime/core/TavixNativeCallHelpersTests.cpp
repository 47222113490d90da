/*
 * Drives each call helper against a script object whose methods record every call in a global
 * array as name(args). Strings and numbers are written as JSON, and a byte buffer as "bytes:"
 * followed by its dot-joined values. The object is wrapped once in a core-object holder. Each row
 * clears the array, runs one helper and compares the joined record, so an empty expectation means
 * no method ran.
 */
#include "runtime/core/ObjectRef.h"
#include "runtime/core/ScriptCallHelpers.h"
#include "runtime/core/ScriptKeys.h"
#include "tests/runtime/core/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavix::test {
namespace {

using ScriptCallHelpersTest = EngineTest;

TEST_F(ScriptCallHelpersTest, EachHelperCallsTheMethodWithItsArguments) {
    start();
    eval(
        "var calls = []; function record(name) { return function() {"
        " calls.push(name + '(' + Array.prototype.map.call(arguments, function(a) {"
        " return a instanceof ArrayBuffer ? 'bytes:' + new Uint8Array(a).join('.') : JSON.stringify(a);"
        " }).join(',') + ')'); }; }"
        "var target = { onSuccess: record('onSuccess'), onError: record('onError'), onMsg: record('onMsg'),"
        " onProgress: record('onProgress'), onSize: record('onSize'), onLine: record('onLine') };");
    // adopt takes over the reference that toCoreObject returns, so the holder releases it when the
    // test ends.
    ObjectRef<CoreObject> holder = ObjectRef<CoreObject>::adopt(toCoreObject(context(), eval("target")));
    ASSERT_TRUE(holder);
    const unsigned char bytes[] = {1, 2, 250};
    struct Row {
        const char* name;
        std::function<void(CoreObject*)> call;
        const char* expected;
    };
    // The expected text shows JSON quoting at work: a string argument that contains quotes appears
    // escaped, and a null text pointer arrives in script as null.
    const std::vector<Row> rows = {
        {"two strings by key",
         [](CoreObject* h) { callMethodWithStrings(h, ScriptKeys::OnSuccess, "/cache/a", "{\"x\":1}"); },
         "onSuccess(\"/cache/a\",\"{\\\"x\\\":1}\")"},
        {"string and bytes by key",
         [&bytes](CoreObject* h) { callMethodWithStringAndBuffer(h, ScriptKeys::OnMsg, "m", bytes, 3); },
         "onMsg(\"m\",bytes:1.2.250)"},
        {"one string", [](CoreObject* h) { callMethodWithString(h, "onError", "timeout"); },
         "onError(\"timeout\")"},
        {"string and number", [](CoreObject* h) { callMethodWithStringAndNumber(h, "onProgress", "u", 42); },
         "onProgress(\"u\",42)"},
        {"two numbers", [](CoreObject* h) { callMethodWithNumbers(h, "onSize", 300, -150); },
         "onSize(300,-150)"},
        {"number and string", [](CoreObject* h) { callMethodWithNumberAndString(h, "onLine", 3, "text"); },
         "onLine(3,\"text\")"},
        {"number and null text",
         [](CoreObject* h) { callMethodWithNumberAndString(h, "onLine", 4, nullptr); }, "onLine(4,null)"},
        {"missing method is skipped", [](CoreObject* h) { callMethodWithString(h, "onAbort", "x"); }, ""},
        {"no holder does nothing", [](CoreObject*) { callMethodWithString(nullptr, "onError", "x"); }, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clearing the array before each row keeps one row's calls out of the next row's check.
        eval("calls = []");
        row.call(holder.get());
        EXPECT_EQ(evalText("calls.join(';')"), row.expected);
    }
}

}  // namespace
}  // namespace tavix::test
