#pragma once

namespace tavix {

// Puts the screen and canvas-style functions of `tavix_native` (window size, pixel ratio, the main
// canvas's style box and transform, the native-render scale) over `ScreenMetrics` for every engine
// started afterwards.
void installScreenScriptFunctions();

}  // namespace tavix
