/*
 * Binds the tavix_native request functions. Each callback unpacks its script arguments, through
 * RequestArguments for the seven-argument forms, and passes them to the TavixNative request entry
 * points. Where an entry point gives a number, it is returned. The callback object stays
 * referenced by an ObjectRef for the whole call.
 */
#include "runtime/services/requests/ScriptRequestFunctions.h"

#include "runtime/core/TavixNativeCall.h"
#include "runtime/core/TavixNativeObject.h"
#include "runtime/core/VariantConvert.h"
#include "runtime/services/requests/TavixNativeRequests.h"

namespace tavix {

namespace {

// The seven request arguments (url, method, headers JSON, body, binary, callback, time-out); the
// callback reference lives in `callback` for the duration of the call.
struct RequestArguments {
    // Method and headers are read only when the call passes them. Binary, callback and time-out
    // are read whatever the argument count.
    explicit RequestArguments(const TavixNativeCall& call) : callback(call.object(5)) {
        request.url = call.text(0);
        if (call.count() > 1) {
            request.method = call.text(1);
        }
        if (call.count() > 2) {
            request.headersJson = call.text(2);
        }
        request.binary = call.boolean(4);
        request.callback = callback.get();
        request.timeout = call.uint32(6);
        // Last: converting the others can run script that shrinks the buffer under a body view.
        if (call.raw(3)) {
            request.body = jsValueToVariant(call.arg(3));
        }
    }

    ObjectRef<CoreObject> callback;
    TavixNative::ScriptRequest request;
};

JSValueRef loadResource(const TavixNativeCall& call) {
    // Two arguments (url, callback) take the short form and return undefined. Seven take the full
    // request and return its number. Any other count does nothing and returns undefined.
    if (call.count() == 2) {
        ObjectRef<CoreObject> callback = call.object(1);
        TavixNative::loadResource(call.text(0), callback.get());
        return call.undefinedResult();
    }
    if (call.count() == 7) {
        RequestArguments arguments(call);
        return call.numberResult(TavixNative::loadResourceEx(arguments.request));
    }
    return call.undefinedResult();
}

JSValueRef loadResourceSync(const TavixNativeCall& call) {
    RequestArguments arguments(call);
    TavixNative::loadResourceSync(arguments.request);
    return call.undefinedResult();
}

JSValueRef httpRequest(const TavixNativeCall& call) {
    RequestArguments arguments(call);
    return call.numberResult(TavixNative::httpRequest(arguments.request));
}

JSValueRef abortNetworkTask(const TavixNativeCall& call) {
    TavixNative::abortNetworkTask(call.int32(0));
    return call.undefinedResult();
}

// The arguments are read in order as url, callback, a 32-bit mode and a boolean.
JSValueRef readResource(const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(1);
    TavixNative::readResource(call.text(0), callback.get(), call.int32(2), call.boolean(3));
    return call.undefinedResult();
}

}  // namespace

// These names are what scripts call on tavix_native. Only loadResource serves more than one
// argument count.
void installScriptRequestFunctions() {
    TavixNativeObject::install("loadResource", tavixNativeCallback<loadResource>);
    TavixNativeObject::install("loadResourceSync", tavixNativeCallback<loadResourceSync>);
    TavixNativeObject::install("httpRequest", tavixNativeCallback<httpRequest>);
    TavixNativeObject::install("abortNetworkTask", tavixNativeCallback<abortNetworkTask>);
    TavixNativeObject::install("readResource", tavixNativeCallback<readResource>);
}

}  // namespace tavix
