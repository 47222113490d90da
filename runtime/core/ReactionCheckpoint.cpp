#include "runtime/core/ReactionCheckpoint.h"

#include <dlfcn.h>

namespace tavix {

namespace {

// The engine's own entry points, looked up by their exported names: `VM::drainMicrotasks()` and
// the constructor and destructor of `JSLockHolder`, the engine's lock on a machine. A callback
// from script runs with the engine's locks let go, and reactions may only run under the lock.
// Member functions are called with their object as the first argument; a context group is the
// engine's machine under another name, and a lock holder is one pointer.
struct Engine {
    using Drain = void (*)(void* machine);
    using Lock = void (*)(void* holder, void* machine);
    using Unlock = void (*)(void* holder);
    Drain drain = nullptr;
    Lock lock = nullptr;
    Unlock unlock = nullptr;

    Engine()
        : drain(reinterpret_cast<Drain>(dlsym(RTLD_DEFAULT, "_ZN3JSC2VM15drainMicrotasksEv"))),
          lock(reinterpret_cast<Lock>(dlsym(RTLD_DEFAULT, "_ZN3JSC12JSLockHolderC1EPNS_2VME"))),
          unlock(reinterpret_cast<Unlock>(dlsym(RTLD_DEFAULT, "_ZN3JSC12JSLockHolderD1Ev"))) {}
    bool complete() const { return drain && lock && unlock; }
};

const Engine& engine() {
    static const Engine found;
    return found;
}

}  // namespace

bool ReactionCheckpoint::available() {
    return engine().complete();
}

bool ReactionCheckpoint::run(JSContextRef context) {
    const Engine& found = engine();
    if (!found.complete() || !context) {
        return false;
    }
    void* machine = const_cast<OpaqueJSContextGroup*>(JSContextGetGroup(context));
    // Room for the holder's pointer, with a margin.
    alignas(16) unsigned char holder[32] = {};
    found.lock(holder, machine);
    found.drain(machine);
    found.unlock(holder);
    return true;
}

}  // namespace tavix
