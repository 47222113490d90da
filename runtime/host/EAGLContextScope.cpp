#include "runtime/host/EAGLContextScope.h"

namespace tavix {

EAGLContextScope::EAGLContextScope() : m_other(currentBinding()) {}

EAGLContextScope::Binding EAGLContextScope::currentBinding() {
    Binding binding;
    binding.context = eglGetCurrentContext();
    if (binding.context != EGL_NO_CONTEXT) {
        binding.display = eglGetCurrentDisplay();
        binding.draw = eglGetCurrentSurface(EGL_DRAW);
        binding.read = eglGetCurrentSurface(EGL_READ);
    }
    return binding;
}

void EAGLContextScope::makeCurrent(const Binding& binding, EGLDisplay fallbackDisplay) {
    if (binding.context != EGL_NO_CONTEXT) {
        eglMakeCurrent(binding.display, binding.draw, binding.read, binding.context);
        return;
    }
    // Releasing needs the display the current context lives on.
    EGLDisplay display = eglGetCurrentContext() != EGL_NO_CONTEXT ? eglGetCurrentDisplay() : fallbackDisplay;
    if (display != EGL_NO_DISPLAY) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

void EAGLContextScope::enterNativeContext() {
    m_other = currentBinding();
    if (!(m_other == m_mine)) {
        makeCurrent(m_mine, m_other.display);
    }
}

void EAGLContextScope::exitNativeContext() {
    m_mine = currentBinding();
    if (!(m_mine == m_other)) {
        makeCurrent(m_other, m_mine.display);
    }
}

}  // namespace tavix
