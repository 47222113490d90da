/*
 * Keeps one JavaScriptCore string for each well-known property name, made on first use and kept
 * for the whole process. text gives the same names as plain C strings without making any.
 */
#include "runtime/core/ScriptKeys.h"

namespace tavix {

namespace {

// Entry i is the name of enum value i, so this order must follow ScriptKeys::Index.
constexpr const char* kKeyNames[ScriptKeys::Count] = {
    "",         "name",      "prototype", "length",    "type",    "size",  "index",   "x",
    "y",        "width",     "height",    "left",      "right",   "top",   "bottom",  "rangeMin",
    "rangeMax", "precision", "onOpen",    "onSuccess", "onError", "onMsg", "onClose",
    "onMsgs",   "onTick",    "tickPendingReject",
};

bool g_created = false;
JSStringRef g_keys[ScriptKeys::Count];

}  // namespace

void ScriptKeys::create() {
    if (g_created) {
        return;
    }
    // Process-wide: the strings outlive every engine, so they are never released.
    for (int i = 0; i < Count; ++i) {
        g_keys[i] = JSStringCreateWithUTF8CString(kKeyNames[i]);
    }
    g_created = true;
}

JSStringRef ScriptKeys::get(int index) {
    if (index < 0 || index >= Count) {
        return nullptr;
    }
    // Made lazily, so callers need not call create first.
    create();
    return g_keys[index];
}

const char* ScriptKeys::text(int index) {
    if (index < 0 || index >= Count) {
        return nullptr;
    }
    return kKeyNames[index];
}

}  // namespace tavix
