#pragma once

#include "runtime/core/CoreObject.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>

namespace tavix {

// A native holder of one script value (its `wrapper`), kept in one process-wide list so engine
// teardown can reset them all. Starts with one reference for its creator and one script reference
// of its own: the holder protects its value itself.
class ScriptHolder : public CoreObject {
public:
    ScriptHolder();
    ~ScriptHolder() override;

    // Forgets the value (unprotects it and leaves the holder empty).
    virtual void reset() = 0;

    ScriptHolder* nextHolder() const { return m_next; }
    static ScriptHolder* firstHolder();

    // ScriptHolderMap: at most one holder per script value.
    static ScriptHolder* find(JSValueRef value);
    static size_t mapSize();
    static void clearMap();

protected:
    // Enters the value in the map, protects it and stores it (a null value stays empty).
    void hold(JSContextRef context, JSValueRef value);
    void releaseHeld();

private:
    ScriptHolder* m_prev = nullptr;
    ScriptHolder* m_next = nullptr;
};

}  // namespace tavix
