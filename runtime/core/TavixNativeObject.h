#pragma once

#include "runtime/core/ScriptBinding.h"

#include <JavaScriptCore/JavaScript.h>

#include <span>

namespace tavix {

// The script object `tavix_native`: a plain object holding the runtime's 90 functions. Functions
// whose service lives in another layer (host, services, rendering) start with a neutral result;
// that layer installs its callback by name before the script engine starts.
class TavixNativeObject {
public:
    static constexpr size_t kFunctionCount = 90;

    // Makes the object with every function and sets it on the global object as "tavix_native".
    static JSObjectRef create(JSContextRef context);
    // Replaces the callback of a function for every engine started afterwards; false for a name
    // that is not in the table.
    static bool install(const char* name, JSObjectCallAsFunctionCallback callback);
    // The table in its creation order.
    static std::span<const ScriptFunctionEntry> functions();
};

}  // namespace tavix
