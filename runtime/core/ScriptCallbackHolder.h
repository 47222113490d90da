#pragma once

#include "runtime/core/ScriptHolder.h"
#include "runtime/core/Variant.h"

namespace tavix {

// Holds a script function that native code calls later.
class ScriptCallbackHolder : public ScriptHolder {
public:
    ScriptCallbackHolder(JSContextRef context, JSValueRef function);
    ~ScriptCallbackHolder() override;

    void reset() override;
    // Calls the function with `thisObject`'s wrapper as `this` (the global object for null). An
    // exception goes to onUncaughtException. Undefined when no function is held.
    virtual Variant invoke(int resultKind, CoreObject* thisObject, int argc, const Variant* args);
};

}  // namespace tavix
