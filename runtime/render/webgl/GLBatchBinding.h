#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

// The static function table of the script class `GLBatch` (null-terminated) and its constructor.
const JSStaticFunction* glBatchFunctions();
JSObjectRef constructGLBatch(JSContextRef context, JSObjectRef constructor, size_t argc,
                             const JSValueRef argv[], JSValueRef* exception);

}  // namespace tavix
