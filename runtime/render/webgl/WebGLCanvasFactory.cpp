/*
 * Registers a factory so canvas elements make WebGL contexts sized to the canvas, attached to the
 * screen's GL context when the canvas is the main one.
 */
#include "runtime/render/webgl/WebGLCanvasFactory.h"

#include "runtime/dom/HTMLCanvasElement.h"
#include "runtime/render/webgl/WebGLContext.h"

namespace tavix {

namespace {

CanvasContext* makeWebGLContext(HTMLCanvasElement* canvas, int attributeBits) {
    return new WebGLContext(canvas, attributeBits, canvas->isMain(), canvas->width(), canvas->height());
}

}  // namespace

void installWebGLCanvasFactory() {
    HTMLCanvasElement::setContextFactory(CanvasContext::KindWebGL, makeWebGLContext);
}

}  // namespace tavix
