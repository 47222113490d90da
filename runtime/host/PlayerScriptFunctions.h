#pragma once

namespace tavix {

// Puts the player's `tavix_native` functions (setFrameRate: display refreshes per frame) into the
// table for every engine started afterwards.
void installPlayerScriptFunctions();

}  // namespace tavix
