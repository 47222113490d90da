/*
 * Keeps the installed environment in one process-wide pointer that current and setCurrent read and
 * write, and stores the main canvas as a held reference.
 */
#include "runtime/dom/DomEnvironment.h"

#include "runtime/dom/HTMLCanvasElement.h"

namespace tavix {

namespace {

DomEnvironment* g_current = nullptr;

}  // namespace

DomEnvironment* DomEnvironment::current() {
    return g_current;
}

void DomEnvironment::setCurrent(DomEnvironment* environment) {
    g_current = environment;
}

void DomEnvironment::setMainCanvas(HTMLCanvasElement* canvas) {
    m_mainCanvas = ObjectRef<HTMLCanvasElement>(canvas);
}

}  // namespace tavix
