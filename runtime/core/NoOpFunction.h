#pragma once

#include "runtime/core/ProtectedValue.h"

#include <JavaScriptCore/JavaScript.h>

#include <string_view>

namespace tavix {

// Tells script functions that do nothing when called without arguments, so that a call made every
// frame can be left out: a call into script, however empty, enters the engine, which reads the
// thread's CPU clock for the script time limit (a system call). Remembers the last function asked
// about, so asking again about it costs a comparison. Main thread only.
class NoOpFunction {
public:
    bool matches(JSContextRef context, JSObjectRef function);
    // Lets go of the remembered function (before its context goes).
    void reset();

    // The source text of a plain function with no parameters and an empty body: `function`, an
    // optional name, `(`, `)`, `{`, `}`, with any white space between the parts.
    static bool isNoOpSource(std::string_view source);

private:
    ProtectedValue m_checked;
    bool m_noOp = false;
};

}  // namespace tavix
