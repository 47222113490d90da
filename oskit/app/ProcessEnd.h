#pragma once

namespace oskit {

// Ends the process once a program has stopped: standard output and error are flushed and, in ASan
// builds, the leak check runs; then the process ends without exit handlers. Call it only after everything the program keeps
// has been written and closed. What is left then (process-wide server clients, network watchers, the
// GL driver's queues) holds nothing to keep, and joining their threads one by one in exit handlers
// takes seconds on a loaded machine.
[[noreturn]] void endProcess(int status);

}  // namespace oskit
