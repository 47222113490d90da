#pragma once

#include <EGL/egl.h>

namespace oskit::gl {

// What is current on a thread: display, context and surfaces; all "no" when nothing is.
struct Binding {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface draw = EGL_NO_SURFACE;
    EGLSurface read = EGL_NO_SURFACE;
    bool operator==(const Binding&) const = default;
};

// The calling thread's current binding as this process keeps it. EGL is asked once per thread
// (and again after forgetCurrentBinding or a refused change); from then on every change made
// through makeBindingCurrent is recorded, so a check costs no call into EGL (whose current-context
// queries go through the dispatch library and can cost a system call each).
const Binding& currentBinding();

// Makes `binding` current unless it is already (eglMakeCurrent flushes, so an idle switch is not
// free). A binding without a context releases the thread's context on `binding.display`, or on the
// current display when it names none. False when EGL refuses; the record is then read afresh.
bool makeBindingCurrent(const Binding& binding);

// Releases whatever context is current on this thread (nothing when none is).
void releaseCurrentBinding();

// For code that switched contexts through EGL directly: the next currentBinding asks EGL again.
void forgetCurrentBinding();

}  // namespace oskit::gl
