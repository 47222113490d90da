#include "runtime/host/PlayerScriptFunctions.h"

#include "runtime/core/TavixNativeCall.h"
#include "runtime/core/TavixNativeObject.h"
#include "runtime/host/TavixNativePlayer_ios.h"
#include "runtime/host/iOSNativeContext.h"

namespace tavix {

namespace {

// The interval is 1/fps in single precision, which the ticker turns into whole refreshes: 30 gives
// 2, 40 gives 1, 20 gives 3. Zero and negative rates change nothing.
JSValueRef setFrameRate(const TavixNativeCall& call) {
    const int32_t fps = call.int32(0);
    auto* context = dynamic_cast<iOSNativeContext*>(NativeContext::current());
    if (fps > 0 && context && context->player()) {
        context->player()->setAnimationInterval(1.0f / static_cast<float>(fps));
    }
    return call.undefinedResult();
}

}  // namespace

void installPlayerScriptFunctions() {
    TavixNativeObject::install("setFrameRate", tavixNativeCallback<setFrameRate>);
}

}  // namespace tavix
