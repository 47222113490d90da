#include "runtime/core/ScriptListenerList.h"

#include "runtime/core/ObjectRef.h"

#include <algorithm>
#include <utility>

namespace tavix {

ScriptListenerList::~ScriptListenerList() {
    clear();
}

bool ScriptListenerList::contains(const ScriptCallbackHolder* callback, const CoreObject* thisObject) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.callback.get() == callback && entry.thisObject.get() == thisObject;
    });
}

void ScriptListenerList::add(ScriptCallbackHolder* callback, CoreObject* thisObject) {
    if (!callback || contains(callback, thisObject)) {
        return;
    }
    m_entries.push_back({ScriptRef<ScriptCallbackHolder>(callback), ScriptRef<CoreObject>(thisObject)});
}

void ScriptListenerList::remove(ScriptCallbackHolder* callback, CoreObject* thisObject) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.callback.get() == callback && entry.thisObject.get() == thisObject;
    });
    if (it != m_entries.end()) {
        // The references go only after the list is consistent: releasing may run script.
        Entry removed = std::move(*it);
        m_entries.erase(it);
    }
}

void ScriptListenerList::dispatch(int argc, const Variant* args) {
    // The copy keeps the native objects alive, so a pair removed during the dispatch is never
    // confused with a new one at the same address.
    std::vector<std::pair<ObjectRef<ScriptCallbackHolder>, ObjectRef<CoreObject>>> snapshot;
    snapshot.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        snapshot.emplace_back(ObjectRef<ScriptCallbackHolder>(entry.callback.get()),
                              ObjectRef<CoreObject>(entry.thisObject.get()));
    }
    for (auto& [callback, thisObject] : snapshot) {
        if (contains(callback.get(), thisObject.get())) {
            callback->invoke(VariantUndefined, thisObject.get(), argc, args);
        }
    }
}

void ScriptListenerList::clear() {
    std::vector<Entry> entries;
    entries.swap(m_entries);
}

}  // namespace tavix
