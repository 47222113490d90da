#pragma once

namespace tavix {

// Installs the 18 display-list functions of `tavix_native` ("nrInit" ... "nrGetTextHeight").
void installDisplayListScriptFunctions();

}  // namespace tavix
