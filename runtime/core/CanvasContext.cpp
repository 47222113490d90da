/*
 * Base-class bookkeeping for canvas contexts. Each takes the next id from an atomic counter and
 * the native context current at construction. On destruction, the registered hook detaches it from
 * its canvas.
 */
#include "runtime/core/CanvasContext.h"

#include "runtime/core/NativeContext.h"

#include <atomic>

namespace tavix {

namespace {

std::atomic<int> g_nextId{0};
CanvasContext::CanvasDetachHook g_detachHook = nullptr;

}  // namespace

CanvasContext::CanvasContext(CoreObject* canvas, int kind)
    : m_nativeContext(NativeContext::current()),
      m_canvas(canvas),
      m_kind(kind),
      m_id(g_nextId.fetch_add(1)) {}

CanvasContext::~CanvasContext() {
    if (m_canvas && g_detachHook) {
        // The hook runs before the canvas reference is released.
        g_detachHook(m_canvas.get(), this);
    }
    m_canvas.reset();
}

void CanvasContext::setCanvasDetachHook(CanvasDetachHook hook) {
    g_detachHook = hook;
}

}  // namespace tavix
