#pragma once

#include <JavaScriptCore/JavaScript.h>

#include "runtime/core/ScriptBufferReader.h"

namespace tavix {

// Float64Arrays over memory of our own, into which the 2D script layer gathers path segments:
// the native side reads them without asking the engine for the array's bytes (two engine calls,
// each taking its lock, on every fill or stroke). Each stays alive, and its memory with it, as
// long as its engine; the memory is freed with the array's buffer. Main thread only.

// A new array of `words` zeros; null when the engine cannot make it.
JSObjectRef makePathWordBuffer(JSContextRef context, size_t words);
// The memory behind `value` when it is one of these arrays.
bool findPathWordBuffer(JSValueRef value, ScriptBufferReader& out);

}  // namespace tavix
