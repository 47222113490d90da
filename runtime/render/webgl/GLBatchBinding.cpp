#include "runtime/render/webgl/GLBatchBinding.h"

#include "runtime/core/ScriptBinding.h"

namespace tavix {

const JSStaticFunction* glBatchFunctions() {
    return nullptr;
}

JSObjectRef constructGLBatch(JSContextRef context, JSObjectRef constructor, size_t argc,
                             const JSValueRef argv[], JSValueRef* exception) {
    return throwNotConstructor(context, constructor, argc, argv, exception);
}

}  // namespace tavix
