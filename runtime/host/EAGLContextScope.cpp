#include "runtime/host/EAGLContextScope.h"

#include "runtime/render/gl/GLContext.h"

namespace tavix {

EAGLContextScope::EAGLContextScope() : m_other(currentBinding()) {}

void EAGLContextScope::enterNativeContext() {
    ++m_depth;
    m_other = currentBinding();
    if (!(m_other == m_mine)) {
        oskit::gl::makeBindingCurrent(m_mine);
    }
    // The host may have drawn on the runtime's platform context since it was lent.
    GLContext::reclaimApplicationContext();
}

void EAGLContextScope::exitNativeContext() {
    m_mine = currentBinding();
    // The host's code expects its context as it keeps it, not as the game left it (the runtime
    // goes on drawing after a nested pair).
    if (--m_depth <= 0) {
        m_depth = 0;
        GLContext::lendApplicationContext();
    }
    if (!(currentBinding() == m_other)) {
        oskit::gl::makeBindingCurrent(m_other);
    }
}

}  // namespace tavix
