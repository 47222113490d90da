#include "oskit/app/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace oskit {

void endProcess(int status) {
    // The program's own output only: a library's stream may be locked by its thread, stuck in a
    // write, and flushing every stream would wait for it.
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check would have run at exit: it runs here (a leak ends the process with its code).
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

}  // namespace oskit
