/*
 * Converts each Variant once, and the argument count decides whether the results go inline or into
 * the protected heap list.
 */
#include "runtime/core/ScriptArgList.h"

#include "runtime/core/VariantConvert.h"

namespace tavix {

ScriptArgList::ScriptArgList(JSContextRef context, int argc, const Variant* args)
    : m_context(JSContextGetGlobalContext(context)) {
    if (argc <= 0 || !args) {
        return;
    }
    m_count = static_cast<size_t>(argc);
    // Example: 8 arguments stay in the inline array unprotected; 9 all go to the heap, each
    // protected until the destructor runs.
    if (m_count <= kInlineCount) {
        for (size_t i = 0; i < m_count; ++i) {
            m_inline[i] = variantToJsValue(context, args[i]);
        }
        return;
    }
    m_heap.reserve(m_count);
    for (size_t i = 0; i < m_count; ++i) {
        JSValueRef value = variantToJsValue(context, args[i]);
        JSValueProtect(m_context, value);
        m_heap.push_back(value);
    }
}

ScriptArgList::~ScriptArgList() {
    for (JSValueRef value : m_heap) {
        JSValueUnprotect(m_context, value);
    }
}

}  // namespace tavix
