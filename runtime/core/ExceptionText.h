#pragma once

#include "runtime/core/FormatBuffer.h"
#include "runtime/core/ScriptValue.h"

#include <string>

namespace tavix {

// The exception text: the exception as text, for a SyntaxError its "URL:line:column", then its
// stack as "    at function (place)" lines. A nested call appends "[!!recursive exception!!]".
void formatException(ScriptValue exception, FormatBuffer& out);
// Formats the exception and prints it to standard output.
void reportException(ScriptValue exception);
// The current script stack as formatted lines, without its first `skip` lines.
void captureStackText(JSContextRef context, FormatBuffer& out, int skip);
// Appends the lines of an engine stack text ("function@place" per line).
void appendStackLines(const std::string& stack, int skip, FormatBuffer& out);

}  // namespace tavix
