#include "runtime/host/EAGLContextScope.h"

namespace tavix {

EAGLContextScope::EAGLContextScope() : m_other(currentBinding()) {}

void EAGLContextScope::enterNativeContext() {
    m_other = currentBinding();
    if (!(m_other == m_mine)) {
        oskit::gl::makeBindingCurrent(m_mine);
    }
}

void EAGLContextScope::exitNativeContext() {
    m_mine = currentBinding();
    if (!(m_mine == m_other)) {
        oskit::gl::makeBindingCurrent(m_other);
    }
}

}  // namespace tavix
