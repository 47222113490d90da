#pragma once

#include "runtime/core/ScriptHolder.h"

namespace tavix {

// Holds a plain script object for native code.
class ScriptObjectHolder : public ScriptHolder {
public:
    ScriptObjectHolder(JSContextRef context, JSValueRef value);
    ~ScriptObjectHolder() override;

    void reset() override;
};

}  // namespace tavix
