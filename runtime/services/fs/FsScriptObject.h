#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

// Sets the script object `fs` (its 22 functions) as the property "fs" of `target`.
void createFsObject(JSContextRef context, JSObjectRef target);
// Publishes `fs` on `tavix_native` for every engine started afterwards.
void installFsObject();

}  // namespace tavix
