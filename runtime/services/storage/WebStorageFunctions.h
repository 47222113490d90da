#pragma once

namespace tavix {

// Puts the web-storage functions (localStorageGetItemKeyList ... sessionStorageClear) into
// `tavix_native` for every engine started afterwards.
void installWebStorageFunctions();

}  // namespace tavix
