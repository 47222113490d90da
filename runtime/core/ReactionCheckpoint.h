#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

// Runs the promise reactions script has queued, there and then, as a browser does after each
// listener of an event from outside. The engine's public interface runs them only when the
// outermost call into script returns and cannot say whether any wait: an async function a
// listener calls without awaiting, whose first await is of a plain value, queues its continuation
// through no operation script can watch. The engine's library exports its own checkpoint (the one
// it runs when that call returns); it is looked up once, and without it `run` answers false and
// callers fall back to ending their call.
class ReactionCheckpoint {
public:
    // Whether the engine's checkpoint was found.
    static bool available();
    // Runs every reaction waiting (those they queue too); false when unavailable.
    static bool run(JSContextRef context);
};

}  // namespace tavix
