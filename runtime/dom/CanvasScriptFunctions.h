#pragma once

namespace tavix {

// Puts `createCanvas(main)` and `getContext(canvas, kind, attributeBits)` into `tavix_native` for
// every engine started afterwards.
void installCanvasScriptFunctions();

}  // namespace tavix
