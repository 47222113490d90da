/*
 * Returns the current native context downcast to RenderHost, otherwise null.
 */
#include "runtime/render/image/RenderHost.h"

#include "runtime/core/NativeContext.h"

namespace tavix {

RenderHost* RenderHost::current() {
    return dynamic_cast<RenderHost*>(NativeContext::current());
}

}  // namespace tavix
