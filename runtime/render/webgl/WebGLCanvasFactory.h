#pragma once

namespace tavix {

// Lets canvas elements make WebGL contexts: `getContext` with the WebGL kind then gives a
// WebGLContext drawing for that canvas at its size.
void installWebGLCanvasFactory();

}  // namespace tavix
