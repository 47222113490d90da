#pragma once

namespace tavix {

// Publishes the object `indexedDB` (open, deleteDatabase, cmp; its database objects carry the
// store functions) on `tavix_native` for every engine started afterwards.
void installIndexedDBClass();

}  // namespace tavix
