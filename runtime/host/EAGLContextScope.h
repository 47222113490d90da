#pragma once

#include "oskit/gl/CurrentBinding.h"

namespace tavix {

// Swaps the runtime's platform GL context in and out around every entry from platform code: enter
// remembers what the host had current and puts back what the runtime had current when it last
// left; exit does the reverse. Pairs nest strictly on the main thread. Where the runtime draws on
// the application's own context, nothing is switched: the outermost exit lends it to the host and
// enter takes it back (GL state kept apart through the mirror).
class EAGLContextScope {
public:
    EAGLContextScope();

    void enterNativeContext();
    void exitNativeContext();

    // What is current on this thread (display, context, surfaces); none when nothing is.
    using Binding = oskit::gl::Binding;
    static Binding currentBinding() { return oskit::gl::currentBinding(); }

    const Binding& otherContext() const { return m_other; }
    const Binding& myContext() const { return m_mine; }

private:
    Binding m_other;
    Binding m_mine;
    int m_depth = 0;
};

}  // namespace tavix
