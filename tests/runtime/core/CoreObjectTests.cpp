/*
 * Tests the bridge between native CoreObjects and script objects on a started engine. Wrapping a
 * native object gives one cached wrapper plus a keep-alive entry stamped with the frame
 * generation; that entry lapses after five generations, and the collector then frees wrappers no
 * ScriptRef protects. Script values become holder objects through toCoreObject and
 * toCallbackHolder, CoreObject::callMethod calls script methods on a wrapper, and
 * ScriptListenerList dispatches callbacks while tolerating removal mid-dispatch. Destroying the
 * engine must detach every wrapper, holder and registry entry so later releases never reach the
 * dead context.
 */
#include "runtime/core/ObjectRef.h"
#include "runtime/core/ScriptCallbackHolder.h"
#include "runtime/core/ScriptListenerList.h"
#include "runtime/core/ScriptObjectHolder.h"
#include "runtime/core/ScriptRef.h"
#include "runtime/core/VariantConvert.h"
#include "tests/runtime/core/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavix::test {
namespace {

using CoreObjectTest = EngineTest;

TEST_F(CoreObjectTest, WrappingTwiceGivesTheSameWrapperAndOneKeepAliveEntry) {
    start();
    ObjectRef<Probe> probe = ObjectRef<Probe>::adopt(new Probe);
    JSValueRef first = wrapObject(context(), probe.get());
    EXPECT_EQ(probe->refCount(), 3);  // creator, wrapper, keep-alive
    EXPECT_EQ(keepAliveCount(), 1u);
    advanceFrameGeneration();
    // A second wrap after a generation step reuses the wrapper and re-stamps the single keep-alive
    // entry with generation 1.
    JSValueRef second = wrapObject(context(), probe.get());
    EXPECT_EQ(first, second);
    EXPECT_EQ(keepAliveCount(), 1u);
    EXPECT_EQ(probe->wrapGeneration(), 1u);
    EXPECT_EQ(wrappedObject(JSValueToObject(context(), first, nullptr)), probe.get());
}

TEST_F(CoreObjectTest, KeepAliveEndsFiveGenerationsAfterTheStamp) {
    start();
    while (frameGeneration() < 10) {
        advanceFrameGeneration();
    }
    ObjectRef<Probe> probe = ObjectRef<Probe>::adopt(new Probe);
    wrapObject(context(), probe.get());
    // Wrapped at generation 10, the entry survives the prunes at 10 through 14 and goes at 15,
    // five generations after the stamp.
    for (uint32_t generation = 10; generation <= 14; ++generation) {
        SCOPED_TRACE(generation);
        advanceFrameGeneration();  // prunes at `generation`
        EXPECT_EQ(probe->scriptRefCount(), 1);
    }
    advanceFrameGeneration();  // prunes at 15
    EXPECT_EQ(probe->scriptRefCount(), 0);
    EXPECT_EQ(keepAliveCount(), 0u);
    // Only the creator and wrapper references remain once the keep-alive one is dropped.
    EXPECT_EQ(probe->refCount(), 2);
}

// Made in a function of its own so no stale stack slot keeps the wrappers reachable.
[[gnu::noinline]] void wrapProbes(JSContextRef context, std::vector<Probe*>& probes,
                                  std::vector<ScriptRef<Probe>>& kept, int count, int protectedCount) {
    for (int i = 0; i < count; ++i) {
        auto* probe = new Probe;
        wrapObject(context, probe);
        if (i < protectedCount) {
            kept.emplace_back(probe);
        }
        probes.push_back(probe);
        // Dropping the creator reference leaves the wrapper, plus a ScriptRef for the first
        // protectedCount probes, as the only owners.
        probe->release();
    }
    // With keep-alive entries cleared, script protection alone decides what the collector may
    // free.
    releaseAllKeepAlive();
}

TEST_F(CoreObjectTest, CollectorFreesUnprotectedWrappersOnly) {
    start();
    int before = Probe::s_alive;
    std::vector<Probe*> probes;
    std::vector<ScriptRef<Probe>> kept;
    wrapProbes(context(), probes, kept, 200, 20);
    EXPECT_EQ(Probe::s_alive - before, 200);
    collectNow();
    collectNow();
    for (const ScriptRef<Probe>& probe : kept) {
        EXPECT_NE(probe->wrapper(), nullptr);
    }
    // At most 180 can go, since 20 of the 200 are protected.
    int freed = 200 - (Probe::s_alive - before);
    // The stack scan is conservative: a few may survive, the protected ones must.
    EXPECT_GE(freed, 150);
    EXPECT_LE(freed, 180);
    EXPECT_EQ(pendingFinalizedCount(), 0u);
}

TEST_F(CoreObjectTest, ToCoreObjectReusesHoldersAndRejectsPrimitives) {
    start();
    JSValueRef function = eval("(function f() {})");
    // toCoreObject returns an owned reference, hence adopt.
    ObjectRef<CoreObject> first = ObjectRef<CoreObject>::adopt(toCoreObject(context(), function));
    ObjectRef<CoreObject> second = ObjectRef<CoreObject>::adopt(toCoreObject(context(), function));
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(first.get(), second.get());
    // Both lookups return one holder, and the two adopted references alone make up its count of 2.
    EXPECT_EQ(first->refCount(), 2);
    EXPECT_NE(dynamic_cast<ScriptCallbackHolder*>(first.get()), nullptr);
    ObjectRef<ScriptCallbackHolder> callback =
        ObjectRef<ScriptCallbackHolder>::adopt(toCallbackHolder(context(), function));
    EXPECT_EQ(callback.get(), first.get());
    // A plain object is not callable, so it gives no callback holder.
    EXPECT_EQ(toCallbackHolder(context(), eval("({})")), nullptr);
    for (const char* primitive : {"1", "'text'", "null", "undefined", "true"}) {
        SCOPED_TRACE(primitive);
        EXPECT_EQ(toCoreObject(context(), eval(primitive)), nullptr);
    }
    EXPECT_EQ(toCoreObject(context(), nullptr), nullptr);
}

TEST_F(CoreObjectTest, GlobalObjectBecomesAHolderNotItsEngine) {
    start();
    ObjectRef<CoreObject> global =
        ObjectRef<CoreObject>::adopt(toCoreObject(context(), JSContextGetGlobalObject(context())));
    ASSERT_NE(global.get(), nullptr);
    // The global object gets its own ScriptObjectHolder instead of mapping to the engine object.
    EXPECT_NE(static_cast<void*>(global.get()), static_cast<void*>(engine.get()));
    EXPECT_NE(dynamic_cast<ScriptObjectHolder*>(global.get()), nullptr);
}

TEST_F(CoreObjectTest, CallMethodCallsTheWrapperAndReportsExceptions) {
    start();
    ObjectRef<Probe> probe = ObjectRef<Probe>::adopt(new Probe);
    setGlobal("p", wrapObject(context(), probe.get()));
    eval(
        "p.add = function(a, b) { return this === p ? a + b : -1; }; p.fail = function() { throw new "
        "Error('m'); };");
    Variant args[2] = {Variant::fromNumber(2), Variant::fromNumber(3)};
    // The script method sees the wrapper as this, so it returns 2 + 3 rather than -1.
    EXPECT_EQ(CoreObject::callMethod(probe.get(), VariantNumber, "add", 2, args).number(), 5);
    EXPECT_TRUE(CoreObject::callMethod(probe.get(), VariantNumber, "missing", 0, nullptr).isUndefined());
    // A missing method and a throwing one both give undefined; only the throw logs an ERROR line.
    EXPECT_TRUE(CoreObject::callMethod(probe.get(), VariantNumber, "fail", 0, nullptr).isUndefined());
    EXPECT_EQ(linesWithTag("ERROR").size(), 1u);
    ObjectRef<Probe> unwrapped = ObjectRef<Probe>::adopt(new Probe);
    // A probe that was never wrapped has no script side to call.
    EXPECT_TRUE(CoreObject::callMethod(unwrapped.get(), VariantNumber, "add", 2, args).isUndefined());
    eval("p.onSuccess = function(x) { return x + '!'; }");
    Variant text[1] = {Variant::fromCString("ok")};
    EXPECT_STREQ(CoreObject::callMethodByKey(probe.get(), VariantString, 19, 1, text).string(), "ok!");
}

TEST_F(CoreObjectTest, CallbackHolderInvokesWithGlobalThisWhenNoneGiven) {
    start();
    ObjectRef<ScriptCallbackHolder> callback = ObjectRef<ScriptCallbackHolder>::adopt(toCallbackHolder(
        context(), eval("(function(n) { return (this === tavix_native.global) + ':' + n; })")));
    Variant args[1] = {Variant::fromNumber(4)};
    EXPECT_STREQ(callback->invoke(VariantString, nullptr, 1, args).string(), "true:4");
    callback->reset();
    // After reset the holder calls nothing and gives undefined.
    EXPECT_TRUE(callback->invoke(VariantString, nullptr, 1, args).isUndefined());
}

TEST_F(CoreObjectTest, ListenersRemovedDuringDispatchAreSkipped) {
    start();
    eval("var calls = []; var list = null;");
    ScriptListenerList list;
    auto holder = [&](const char* source) {
        return ObjectRef<ScriptCallbackHolder>::adopt(toCallbackHolder(context(), eval(source)));
    };
    ObjectRef<ScriptCallbackHolder> a = holder("(function() { calls.push('a'); removeSelf(); })");
    ObjectRef<ScriptCallbackHolder> b = holder("(function() { calls.push('b'); removeC(); })");
    ObjectRef<ScriptCallbackHolder> c = holder("(function() { calls.push('c'); })");
    // The native functions below are captureless lambdas converted to function pointers, so they
    // reach the list and holders through statics.
    static ScriptListenerList* s_list;
    static ScriptCallbackHolder* s_a;
    static ScriptCallbackHolder* s_c;
    s_list = &list;
    s_a = a.get();
    s_c = c.get();
    const ScriptFunctionEntry functions[] = {
        {"removeSelf",
         [](JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[],
            JSValueRef*) -> JSValueRef {
             s_list->remove(s_a, nullptr);
             return JSValueMakeUndefined(ctx);
         }},
        {"removeC",
         [](JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[],
            JSValueRef*) -> JSValueRef {
             s_list->remove(s_c, nullptr);
             return JSValueMakeUndefined(ctx);
         }},
    };
    defineFunctions(context(), JSContextGetGlobalObject(context()), functions);
    list.add(a.get(), nullptr);
    list.add(b.get(), nullptr);
    list.add(b.get(), nullptr);
    list.add(c.get(), nullptr);
    list.add(nullptr, nullptr);
    // The duplicate of b and the null callback are not added, leaving a, b and c.
    EXPECT_EQ(list.size(), 3u);
    list.dispatch(0, nullptr);
    // a removes itself and b removes c before c's turn, so c never runs.
    EXPECT_EQ(evalText("calls.join()"), "a,b");
    EXPECT_EQ(list.size(), 1u);
    list.dispatch(0, nullptr);
    EXPECT_EQ(evalText("calls.join()"), "a,b,b");
    list.clear();
    // Clearing drops the list's reference, leaving b with only the local one.
    EXPECT_EQ(b->refCount(), 1);
}

TEST_F(CoreObjectTest, DestroyDetachesEverythingFromTheDeadContext) {
    start();
    ObjectRef<Probe> wrapped = ObjectRef<Probe>::adopt(new Probe);
    ScriptRef<Probe> scripted(wrapped.get());
    wrapObject(context(), wrapped.get());
    ObjectRef<CoreObject> holder = ObjectRef<CoreObject>::adopt(toCoreObject(context(), eval("({a: 1})")));
    ScriptListenerList listeners;
    ObjectRef<ScriptCallbackHolder> listener =
        ObjectRef<ScriptCallbackHolder>::adopt(toCallbackHolder(context(), eval("(function() {})")));
    listeners.add(listener.get(), wrapped.get());
    listeners.add(nullptr, nullptr);
    // The context is torn down while native objects still hold wrappers, holders and listeners.
    engine->destroy();
    EXPECT_EQ(registeredObjectCount(), 0u);
    EXPECT_EQ(keepAliveCount(), 0u);
    EXPECT_EQ(ScriptHolder::mapSize(), 0u);
    EXPECT_EQ(wrapped->wrapper(), nullptr);
    EXPECT_EQ(holder->wrapper(), nullptr);
    EXPECT_EQ(native.tavixNative()->wrapper(), nullptr);
    // Released after the context is gone: nothing may reach into it.
    listeners.dispatch(0, nullptr);
    listeners.clear();
    listener.reset();
    scripted.reset();
    holder.reset();
    wrapped.reset();
    native.tavixNative().reset();
    engine.reset();
}

}  // namespace
}  // namespace tavix::test
