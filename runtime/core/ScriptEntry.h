#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

// Counts the native calls into script that are under way. The engine runs the promise reactions
// script queued only when the outermost call returns, and a browser runs them after each listener
// of an event from outside: script that delivers such an event and has listeners left after one
// that queued reactions hands the rest over (`continueAfter`), and it is called as soon as the
// outermost call has returned and those reactions have run. Main thread only.
class ScriptEntry {
public:
    ScriptEntry() {
        if (s_depth++ == 0) {
            ++s_turn;
        }
    }
    ~ScriptEntry() {
        if (--s_depth == 0 && s_continuation) {
            runContinuations();
        }
    }
    ScriptEntry(const ScriptEntry&) = delete;
    ScriptEntry& operator=(const ScriptEntry&) = delete;

    // Keeps `function` to be called without arguments after the outermost call; false (and nothing
    // kept) unless exactly one call is under way, or while another continuation waits. After
    // kMaxContinuations calls in a row (fewer with the option "script.handOverLimit") the next is
    // made with the argument true instead: the rest of the delivery is given up, which is reported
    // as an uncaught error.
    static bool continueAfter(JSContextRef context, JSObjectRef function);
    static constexpr int kMaxContinuations = 1 << 20;
    // Drops a waiting continuation without calling it (the engine's context is going).
    static void clear();
    // Runs the promise reactions queued so far when exactly one call is under way, nothing waits
    // to continue and no reaction is running (ReactionCheckpoint); false when it did not.
    static bool runReactions(JSContextRef context);
    // Counts the outermost calls into script begun so far (a continuation is part of its call).
    // Script tells by it whether state it set in an earlier call is left over: a call stopped at the
    // time limit ends without running its finally blocks.
    static unsigned turn() { return s_turn; }

private:
    static void runContinuations();
    static void callContinuation(bool givenUp);

    static inline int s_depth = 0;
    static inline unsigned s_turn = 0;
    static inline JSValueRef s_continuation = nullptr;
};

}  // namespace tavix
