#pragma once

namespace tavix {

// Puts the script request functions (loadResource, loadResourceSync, httpRequest,
// abortNetworkTask, readResource) into `tavix_native` for every engine started afterwards.
void installScriptRequestFunctions();

}  // namespace tavix
