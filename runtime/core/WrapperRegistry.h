#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>

namespace tavix {

class CoreObject;
class ScriptCallbackHolder;

// Ties native objects to their script wrappers. Process-wide state, main thread only:
// ObjectRegistry (objects that have a wrapper), WrapperKeepAlive (objects recently given a new
// wrapper, each with one strong script reference) and the frame generation.

// Creates a wrapper of `jsClass` with the object as private data, unless it has one already.
void makeWrapper(JSContextRef context, JSClassRef jsClass, CoreObject* object);
// Attaches `wrapper` (adds the wrapper's reference, protects it when script references exist).
void bindWrapper(JSContextRef context, CoreObject* object, JSObjectRef wrapper);
// Detaches the wrapper and drops the wrapper's reference (the object may be deleted).
void unbindWrapper(CoreObject* object);
// The finalize callback of every script class. The engine may not be called from a finalizer, so
// this only detaches the native bookkeeping and queues the wrapper's reference for
// drainFinalizedWrappers.
void finalizeWrapper(JSObjectRef wrapper);
// Releases the references queued by finalizers. Called at frame end, after a collection and by
// engine teardown.
void drainFinalizedWrappers();
size_t pendingFinalizedCount();

// The object's wrapper, made when missing (a new wrapper is kept alive for a few frames); null for
// a null object or one that cannot be wrapped. Stamps the current generation.
JSValueRef wrapObject(JSContextRef context, CoreObject* object);
// The native object behind a script object with one reference for the caller: its wrapped object,
// else the holder of that value (made when missing). Null for anything but an object.
CoreObject* toCoreObject(JSContextRef context, JSValueRef value);
// The holder of a script function with one reference for the caller; null for anything else.
ScriptCallbackHolder* toCallbackHolder(JSContextRef context, JSValueRef value);
// The wrapped native object of a script object, or null when it is not a live wrapper (other
// private data, such as the global object's engine, is never taken for one).
CoreObject* wrappedObject(JSObjectRef object);
bool isRegisteredObject(const CoreObject* object);
// Counts every wrapper bound, unbound or finalized: what wrappedObject answers for a wrapper stays
// the same while the count does.
uint64_t wrapperBindingCount();
size_t registeredObjectCount();

// Releases the keep-alive entries more than 4 generations old.
void releaseKeepAlive();
// releaseKeepAlive, then the next generation; called after each presented frame.
void advanceFrameGeneration();
uint32_t frameGeneration();
void releaseAllKeepAlive();
size_t keepAliveCount();
// Sets the generation to 0 (engine init).
void resetFrameGeneration();
void unbindAllWrappers();
void resetAllHolders();

}  // namespace tavix
