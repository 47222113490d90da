/*
 * Keeps a per-thread record of the current EGL binding, filled from EGL on first use and updated
 * by each change made through makeBindingCurrent.
 */
#include "oskit/gl/CurrentBinding.h"

namespace oskit::gl {

namespace {

struct Record {
    Binding binding;
    bool known = false;
};

thread_local Record t_record;

Binding queryEgl() {
    Binding binding;
    binding.context = eglGetCurrentContext();
    // With no context current, display and surfaces stay "no", the same form the record keeps
    // after a release.
    if (binding.context != EGL_NO_CONTEXT) {
        binding.display = eglGetCurrentDisplay();
        binding.draw = eglGetCurrentSurface(EGL_DRAW);
        binding.read = eglGetCurrentSurface(EGL_READ);
    }
    return binding;
}

}  // namespace

const Binding& currentBinding() {
    if (!t_record.known) {
        t_record.binding = queryEgl();
        t_record.known = true;
    }
    return t_record.binding;
}

bool makeBindingCurrent(const Binding& wanted) {
    const Binding& current = currentBinding();
    Binding target = wanted;
    // Releasing when nothing is current needs no EGL call; otherwise a binding equal to the
    // current one, same display, context and surfaces, returns without eglMakeCurrent.
    if (target.context == EGL_NO_CONTEXT) {
        if (current.context == EGL_NO_CONTEXT) {
            return true;
        }
        // Releasing needs the display the current context lives on.
        target = Binding{};
        target.display = wanted.display != EGL_NO_DISPLAY ? wanted.display : current.display;
    } else if (current == target) {
        return true;
    }
    if (eglMakeCurrent(target.display, target.draw, target.read, target.context) != EGL_TRUE) {
        // After a refusal the thread's state is uncertain, so the next currentBinding asks EGL.
        t_record.known = false;
        return false;
    }
    t_record.binding = target.context == EGL_NO_CONTEXT ? Binding{} : target;
    t_record.known = true;
    return true;
}

void releaseCurrentBinding() {
    makeBindingCurrent(Binding{});
}

void forgetCurrentBinding() {
    t_record.known = false;
}

}  // namespace oskit::gl
