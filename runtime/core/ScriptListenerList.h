#pragma once

#include "runtime/core/ScriptCallbackHolder.h"
#include "runtime/core/ScriptRef.h"

#include <cstddef>
#include <vector>

namespace tavix {

// Event listeners of a native object: (callback, this) pairs, each side held by a strong script
// reference.
class ScriptListenerList {
public:
    ScriptListenerList() = default;
    ~ScriptListenerList();
    ScriptListenerList(const ScriptListenerList&) = delete;
    ScriptListenerList& operator=(const ScriptListenerList&) = delete;

    // Ignores a null callback and a pair already present.
    void add(ScriptCallbackHolder* callback, CoreObject* thisObject);
    void remove(ScriptCallbackHolder* callback, CoreObject* thisObject);
    // Calls every listener present when the dispatch starts and still present when its turn comes.
    void dispatch(int argc, const Variant* args);
    void clear();
    size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        ScriptRef<ScriptCallbackHolder> callback;
        ScriptRef<CoreObject> thisObject;
    };
    bool contains(const ScriptCallbackHolder* callback, const CoreObject* thisObject) const;

    std::vector<Entry> m_entries;
};

}  // namespace tavix
