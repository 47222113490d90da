/*
 * Holds one script value from construction until reset or destruction, both releasing it through
 * releaseHeld.
 */
#include "runtime/core/ScriptObjectHolder.h"

namespace tavix {

ScriptObjectHolder::ScriptObjectHolder(JSContextRef context, JSValueRef value) {
    hold(context, value);
}

ScriptObjectHolder::~ScriptObjectHolder() {
    reset();
}

void ScriptObjectHolder::reset() {
    releaseHeld();
}

}  // namespace tavix
