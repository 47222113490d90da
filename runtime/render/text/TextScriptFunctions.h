#pragma once

namespace tavix {

// Installs the `tavix_native` font functions gameLoadFont and getTextHeight. Called before the
// script engine starts.
void installTextScriptFunctions();

}  // namespace tavix
