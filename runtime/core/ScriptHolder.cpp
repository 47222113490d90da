/*
 * Keeps two indexes of the native holders of script values: a doubly linked list of every live
 * holder, headed by g_firstHolder, and a map from each held value to its holder. Construction
 * links a holder in and destruction unlinks it. hold adds the map entry and protects the value in
 * its global context, and releaseHeld undoes both.
 */
#include "runtime/core/ScriptHolder.h"

#include <unordered_map>

namespace tavix {

namespace {

ScriptHolder* g_firstHolder = nullptr;

std::unordered_map<JSValueRef, ScriptHolder*>& holderMap() {
    static std::unordered_map<JSValueRef, ScriptHolder*> map = [] {
        std::unordered_map<JSValueRef, ScriptHolder*> m;
        m.max_load_factor(1.0f);
        return m;
    }();
    return map;
}

}  // namespace

ScriptHolder::ScriptHolder() {
    setScriptRefCount(1);
    // Linked in at the head, so a walk from firstHolder meets the newest holder first.
    m_next = g_firstHolder;
    if (g_firstHolder) {
        g_firstHolder->m_prev = this;
    }
    g_firstHolder = this;
}

ScriptHolder::~ScriptHolder() {
    setScriptRefCount(0);
    // A holder with no predecessor is the head, so the head moves on to its successor.
    if (m_prev) {
        m_prev->m_next = m_next;
    } else {
        g_firstHolder = m_next;
    }
    if (m_next) {
        m_next->m_prev = m_prev;
    }
}

ScriptHolder* ScriptHolder::firstHolder() {
    return g_firstHolder;
}

ScriptHolder* ScriptHolder::find(JSValueRef value) {
    auto it = holderMap().find(value);
    return it == holderMap().end() ? nullptr : it->second;
}

size_t ScriptHolder::mapSize() {
    return holderMap().size();
}

void ScriptHolder::clearMap() {
    holderMap().clear();
}

void ScriptHolder::hold(JSContextRef context, JSValueRef value) {
    JSGlobalContextRef global = JSContextGetGlobalContext(context);
    if (value) {
        // A later hold of the same value points the entry at the later holder.
        holderMap()[value] = this;
        JSValueProtect(global, value);
    }
    setWrapper(const_cast<JSObjectRef>(value), global);
}

void ScriptHolder::releaseHeld() {
    JSObjectRef value = wrapper();
    if (!value) {
        return;
    }
    JSGlobalContextRef global = context();
    auto it = holderMap().find(value);
    // Erased only while the entry still names this holder, so an entry taken over by a later hold
    // survives. A second call finds no wrapper and returns early.
    if (it != holderMap().end() && it->second == this) {
        holderMap().erase(it);
    }
    setWrapper(nullptr, nullptr);
    JSValueUnprotect(global, value);
}

}  // namespace tavix
