/*
 * Keeps the process-wide bookkeeping that pairs native CoreObjects with their script wrappers.
 * bindWrapper and unbindWrapper add an object to the registry set or remove it, and take or drop
 * the wrapper's native reference. finalizeWrapper only detaches the object and queues that
 * reference; drainFinalizedWrappers releases it later, outside the collector. wrapObject makes
 * missing wrappers and gives each new one a keep-alive entry holding one script reference, stamped
 * with the frame generation. advanceFrameGeneration drops entries stamped more than 4 generations
 * back, and wrappedObject accepts a private pointer only when the registry holds it and the object
 * points back at that wrapper.
 */
#include "runtime/core/WrapperRegistry.h"

#include "runtime/core/CoreObject.h"
#include "runtime/core/ScriptCallbackHolder.h"
#include "runtime/core/ScriptObjectHolder.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tavix {

namespace {

// A function-local static, so the set already exists on the first call, whatever order other
// globals are initialized in.
std::unordered_set<const void*>& objectRegistry() {
    static std::unordered_set<const void*> set = [] {
        std::unordered_set<const void*> s;
        s.max_load_factor(1.0f);
        return s;
    }();
    return set;
}

std::vector<CoreObject*> g_keepAlive;
// Unsigned, so the age computed in releaseKeepAlive stays right when the counter wraps.
uint32_t g_generation = 0;
uint64_t g_bindings = 0;

// Wrapper references of finalized wrappers, released outside the collector.
std::vector<CoreObject*> g_finalized;

// A flagged object is removed by swapping in the last entry, so the list's order is not kept; an
// object without the flag skips the linear search.
void dropFromKeepAlive(CoreObject* object) {
    if (!object->inKeepAlive()) {
        return;
    }
    auto it = std::find(g_keepAlive.begin(), g_keepAlive.end(), object);
    if (it != g_keepAlive.end()) {
        *it = g_keepAlive.back();
        g_keepAlive.pop_back();
    }
    object->setInKeepAlive(false);
    object->releaseScriptRef();
}

}  // namespace

void makeWrapper(JSContextRef context, JSClassRef jsClass, CoreObject* object) {
    // An object that already has a wrapper is left alone, so repeated calls never make a second
    // wrapper.
    if (!object || object->wrapper()) {
        return;
    }
    JSObjectRef wrapper = JSObjectMake(context, jsClass, object);
    bindWrapper(context, object, wrapper);
}

void bindWrapper(JSContextRef context, CoreObject* object, JSObjectRef wrapper) {
    if (!object) {
        return;
    }
    JSGlobalContextRef global = JSContextGetGlobalContext(context);
    object->setWrapper(wrapper, global);
    object->retain();
    // unbindWrapper unprotects under the same test, so protection is taken only while script
    // references exist.
    if (wrapper && object->scriptRefCount() > 0) {
        JSValueProtect(global, wrapper);
    }
    objectRegistry().insert(object);
    ++g_bindings;
}

void unbindWrapper(CoreObject* object) {
    JSObjectRef wrapper = object ? object->wrapper() : nullptr;
    if (!wrapper) {
        return;
    }
    // With the private data cleared, a later finalize of this wrapper finds no object and returns
    // at once.
    JSObjectSetPrivate(wrapper, nullptr);
    if (object->scriptRefCount() > 0) {
        JSValueUnprotect(object->context(), wrapper);
    }
    object->setWrapper(nullptr, nullptr);
    // The keep-alive entry's release must not unprotect again: the wrapper is gone already.
    dropFromKeepAlive(object);
    objectRegistry().erase(object);
    ++g_bindings;
    // Released last: this may delete the object, so nothing may touch it afterwards.
    object->release();
}

void finalizeWrapper(JSObjectRef wrapper) {
    CoreObject* object = wrappedObject(wrapper);
    if (!object) {
        return;
    }
    // A collected wrapper was never protected, so it has no keep-alive entry and nothing to
    // unprotect; only the native side is detached here.
    object->setWrapper(nullptr, nullptr);
    objectRegistry().erase(object);
    ++g_bindings;
    // The queued object keeps the wrapper's reference until drainFinalizedWrappers releases it.
    g_finalized.push_back(object);
}

void drainFinalizedWrappers() {
    // Callbacks may finalize more wrappers; the outer loop drains those too. Each batch gets all
    // wrapperCollected calls, then all afterWrappersCollected calls, and only then the releases,
    // so no object in the batch is deleted while others still get callbacks.
    while (!g_finalized.empty()) {
        std::vector<CoreObject*> batch;
        batch.swap(g_finalized);
        for (CoreObject* object : batch) {
            object->wrapperCollected();
        }
        for (CoreObject* object : batch) {
            object->afterWrappersCollected();
        }
        for (CoreObject* object : batch) {
            object->release();
        }
    }
}

size_t pendingFinalizedCount() {
    return g_finalized.size();
}

JSValueRef wrapObject(JSContextRef context, CoreObject* object) {
    if (!object) {
        return JSValueMakeNull(context);
    }
    if (!object->wrapper()) {
        object->createJSObject(context);
        // The inKeepAlive test keeps an object from getting a second entry and a second script
        // reference.
        if (object->wrapper() && !object->inKeepAlive()) {
            object->retainScriptRef();
            object->setInKeepAlive(true);
            g_keepAlive.push_back(object);
        }
    }
    // The stamp is refreshed on every wrap, so an object wrapped again each frame keeps its
    // keep-alive entry.
    object->setWrapGeneration(g_generation);
    return object->wrapper();
}

uint64_t wrapperBindingCount() {
    return g_bindings;
}

CoreObject* wrappedObject(JSObjectRef object) {
    if (!object) {
        return nullptr;
    }
    void* data = JSObjectGetPrivate(object);
    // The registry test comes before the cast, so private data of any other kind is never read as
    // a CoreObject.
    if (!data || !objectRegistry().contains(data)) {
        return nullptr;
    }
    CoreObject* candidate = static_cast<CoreObject*>(data);
    // A wrapper whose object is now bound to a different wrapper gives null.
    return candidate->wrapper() == object ? candidate : nullptr;
}

CoreObject* toCoreObject(JSContextRef context, JSValueRef value) {
    if (!value || !JSValueIsObject(context, value)) {
        return nullptr;
    }
    JSObjectRef object = JSValueToObject(context, value, nullptr);
    CoreObject* result = wrappedObject(object);
    if (!result) {
        result = ScriptHolder::find(value);
    }
    // A wrapped object or an existing holder is retained for the caller; otherwise a new holder is
    // made.
    if (result) {
        result->retain();
        return result;
    }
    if (JSObjectIsFunction(context, object)) {
        return new ScriptCallbackHolder(context, value);
    }
    return new ScriptObjectHolder(context, value);
}

ScriptCallbackHolder* toCallbackHolder(JSContextRef context, JSValueRef value) {
    if (!value || !JSValueIsObject(context, value)) {
        return nullptr;
    }
    JSObjectRef object = JSValueToObject(context, value, nullptr);
    if (!JSObjectIsFunction(context, object)) {
        return nullptr;
    }
    // A holder of another kind found for this value is not reused; a new callback holder is made
    // instead.
    if (auto* holder = dynamic_cast<ScriptCallbackHolder*>(ScriptHolder::find(value))) {
        holder->retain();
        return holder;
    }
    return new ScriptCallbackHolder(context, value);
}

bool isRegisteredObject(const CoreObject* object) {
    return objectRegistry().contains(object);
}

size_t registeredObjectCount() {
    return objectRegistry().size();
}

void releaseKeepAlive() {
    std::vector<CoreObject*> kept;
    std::vector<CoreObject*> expired;
    for (CoreObject* object : g_keepAlive) {
        // Example: with an entry stamped 10, it is kept at generation 14 (age 4) and released at
        // 15 (age 5); a stamp of 0xFFFFFFFE at generation 2 also gives 4 and is kept.
        if (g_generation - object->wrapGeneration() > 4) {
            expired.push_back(object);
        } else {
            kept.push_back(object);
        }
    }
    g_keepAlive.swap(kept);
    for (CoreObject* object : expired) {
        object->setInKeepAlive(false);
        object->releaseScriptRef();
    }
}

void advanceFrameGeneration() {
    // Entries are aged before the increment, against the generation of the frame just shown.
    releaseKeepAlive();
    ++g_generation;
}

uint32_t frameGeneration() {
    return g_generation;
}

void resetFrameGeneration() {
    g_generation = 0;
}

void releaseAllKeepAlive() {
    std::vector<CoreObject*> all;
    // Swapped out first, so the list is already empty when the releases run.
    all.swap(g_keepAlive);
    for (CoreObject* object : all) {
        object->setInKeepAlive(false);
        object->releaseScriptRef();
    }
}

size_t keepAliveCount() {
    return g_keepAlive.size();
}

void unbindAllWrappers() {
    // Each unbindWrapper erases its object, so the loop ends; begin() is fetched again each turn
    // because erasing invalidates the old iterator.
    while (!objectRegistry().empty()) {
        unbindWrapper(static_cast<CoreObject*>(const_cast<void*>(*objectRegistry().begin())));
    }
}

void resetAllHolders() {
    for (ScriptHolder* holder = ScriptHolder::firstHolder(); holder; holder = holder->nextHolder()) {
        holder->reset();
    }
    ScriptHolder::clearMap();
}

}  // namespace tavix
