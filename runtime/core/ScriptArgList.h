#pragma once

#include "runtime/core/Variant.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <vector>

namespace tavix {

// Variant arguments converted for a call into script. Up to 8 values live inline on the stack,
// where the collector's stack scan sees them; longer lists go to the heap and are protected.
class ScriptArgList {
public:
    ScriptArgList(JSContextRef context, int argc, const Variant* args);
    ~ScriptArgList();
    ScriptArgList(const ScriptArgList&) = delete;
    ScriptArgList& operator=(const ScriptArgList&) = delete;

    size_t count() const { return m_count; }
    const JSValueRef* values() const { return m_heap.empty() ? m_inline : m_heap.data(); }

private:
    static constexpr size_t kInlineCount = 8;

    JSGlobalContextRef m_context;
    size_t m_count = 0;
    JSValueRef m_inline[kInlineCount] = {};
    std::vector<JSValueRef> m_heap;
};

}  // namespace tavix
