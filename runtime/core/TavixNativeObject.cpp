/*
 * Builds the script object `tavix_native` from one process-wide table of names and engine
 * callbacks, each callback first set to a binding function adapted by `tavixNativeCallback`.
 * `install` rewrites entries of that same table and `create` reads it, so a callback installed
 * after an engine's object was made does not reach that object. Functions served by other layers
 * start out bound to the neutral bindings defined at the end of the file, which ignore their
 * arguments and give a fixed answer.
 */
#include "runtime/core/TavixNativeObject.h"

#include "runtime/core/JsConvert.h"
#include "runtime/core/TavixNativeBindings.h"

#include <array>
#include <cstring>

namespace tavix {

namespace {

using namespace TavixNativeBindings;

// One instantiation per binding function, so each table entry holds a plain function pointer that
// the engine can call directly.
template <TavixNativeFunction Function>
constexpr JSObjectCallAsFunctionCallback bind = tavixNativeCallback<Function>;

// The order fixes only the order in which the properties are made.
std::array<ScriptFunctionEntry, TavixNativeObject::kFunctionCount> g_functions = {{
    {"getUserAgent", bind<getUserAgent>},
    {"getPlatform", bind<getPlatform>},
    {"getSystemInfo", bind<getSystemInfo>},
    {"getVersion", bind<getVersion>},
    {"loglevel", bind<loglevel>},
    {"reload", bind<reload>},
    {"alert", bind<alert>},
    {"enableConsole", bind<enableConsole>},
    {"loadArchive", bind<returnsFalse>},
    {"setKeepScreenOn", bind<setKeepScreenOn>},
    {"getBatteryInfo", bind<getBatteryInfo>},
    {"setClipboardData", bind<setClipboardData>},
    {"getClipboardData", bind<getClipboardData>},
    {"onNetworkStatusChange", bind<onNetworkStatusChange>},
    {"getNetworkType", bind<getNetworkType>},
    {"setScreenBrightness", bind<setScreenBrightness>},
    {"getScreenBrightness", bind<getScreenBrightness>},
    {"startSensor", bind<returnsUndefined>},
    {"stopSensor", bind<returnsUndefined>},
    {"vibrate", bind<vibrate>},
    {"btoa_atob", bind<btoa_atob>},
    {"decodeCharset", bind<decodeCharset>},
    {"require", bind<returnsUndefined>},
    {"requireSource", bind<requireSource>},
    {"gc", bind<gc>},
    {"uncaughtPromise", bind<uncaughtPromise>},
    {"getWindowInnerWidth", bind<returnsZero>},
    {"getWindowInnerHeight", bind<returnsZero>},
    {"setCanvasStyleLeft", bind<returnsUndefined>},
    {"setCanvasStyleTop", bind<returnsUndefined>},
    {"setCanvasStyleWidth", bind<returnsUndefined>},
    {"setCanvasStyleHeight", bind<returnsUndefined>},
    {"getCanvasStyleTop", bind<returnsZero>},
    {"getCanvasStyleLeft", bind<returnsZero>},
    {"getCanvasStyleWidth", bind<returnsZero>},
    {"getCanvasStyleHeight", bind<returnsZero>},
    {"setCanvasStyleTransform", bind<returnsUndefined>},
    {"getDevicePixelRatio", bind<returnsZero>},
    {"createCanvas", bind<returnsNull>},
    {"getContext", bind<returnsNull>},
    {"nrSetCanvasScaleFactor", bind<returnsUndefined>},
    {"getOption", bind<getOption>},
    {"setFrameRate", bind<returnsUndefined>},
    {"loadResource", bind<loadResourceWithoutNetwork>},
    {"loadResourceSync", bind<returnsUndefined>},
    {"httpRequest", bind<returnsMinusOne>},
    {"abortNetworkTask", bind<returnsUndefined>},
    {"readResource", bind<returnsUndefined>},
    {"addTimer", bind<addTimer>},
    {"removeTimer", bind<removeTimer>},
    {"performanceNow", bind<performanceNow>},
    {"log", bind<log>},
    {"sendInfoToPlugin", bind<sendInfoToPlugin>},
    {"localStorageGetItemKeyList", bind<returnsEmptyText>},
    {"localStorageSetItem", bind<returnsUndefined>},
    {"localStorageGetItem", bind<returnsNull>},
    {"localStorageRemoveItem", bind<returnsUndefined>},
    {"localStorageClear", bind<returnsUndefined>},
    {"sessionStorageSetItem", bind<returnsUndefined>},
    {"sessionStorageGetItem", bind<returnsNull>},
    {"sessionStorageRemoveItem", bind<returnsUndefined>},
    {"sessionStorageClear", bind<returnsUndefined>},
    {"sessionStorageGetItemKeyList", bind<returnsEmptyText>},
    {"webStorageChangeCount", bind<returnsMinusOne>},
    {"capability", bind<capability>},
    {"sendFpsLog", bind<sendFpsLog>},
    {"nrInit", bind<returnsUndefined>},
    {"nrSetRenderMode", bind<returnsUndefined>},
    {"nrResize", bind<returnsUndefined>},
    {"nrUpdate", bind<returnsUndefined>},
    {"nrUpdateCallbackList", bind<returnsUndefined>},
    {"nrRender", bind<returnsUndefined>},
    {"nrRenderDisplayObject", bind<returnsUndefined>},
    {"nrRenderDisplayObject2", bind<returnsUndefined>},
    {"nrSendTextFieldData", bind<returnsUndefined>},
    {"nrLocalToGlobal", bind<returnsOrigin>},
    {"nrGlobalToLocal", bind<returnsOrigin>},
    {"nrGetPixels", bind<returnsUndefined>},
    {"nrActiveBuffer", bind<returnsUndefined>},
    {"nrSetCustomFont", bind<returnsUndefined>},
    {"nrGetTextFieldWidth", bind<returnsMinusOne>},
    {"nrGetTextFieldHeight", bind<returnsMinusOne>},
    {"nrGetTextWidth", bind<returnsMinusOne>},
    {"nrGetTextHeight", bind<returnsMinusOne>},
    {"toDataUrl", bind<returnsEmptyText>},
    {"saveToFile", bind<returnsUndefined>},
    {"gameLoadFont", bind<returnsNoFont>},
    {"getTextHeight", bind<returnsZero>},
    {"webLoadFont", bind<returnsEmptyText>},
    {"webLoadFontData", bind<returnsEmptyText>},
}};

}  // namespace

// Every table entry becomes a function property in table order. The object is set on the global
// object and also returned. It takes the callbacks the table holds at this moment.
JSObjectRef TavixNativeObject::create(JSContextRef context) {
    JSObjectRef object = makePlainObject(context);
    defineFunctions(context, object, g_functions);
    setNamedProperty(context, JSContextGetGlobalObject(context), "tavix_native", object);
    return object;
}

// Searches by exact name and stops at the first match; a callback replaced here affects only
// objects created afterwards.
bool TavixNativeObject::install(const char* name, JSObjectCallAsFunctionCallback callback) {
    for (ScriptFunctionEntry& entry : g_functions) {
        if (std::strcmp(entry.name, name) == 0) {
            entry.callback = callback;
            return true;
        }
    }
    return false;
}

// A view of the live table, so it shows callbacks installed so far.
std::span<const ScriptFunctionEntry> TavixNativeObject::functions() {
    return g_functions;
}

namespace TavixNativeBindings {

// The neutral bindings below ignore every argument and only build a fixed result in the call's
// context.
JSValueRef returnsUndefined(const TavixNativeCall& call) {
    return call.undefinedResult();
}

JSValueRef returnsNull(const TavixNativeCall& call) {
    return call.nullResult();
}

JSValueRef returnsFalse(const TavixNativeCall& call) {
    return call.boolResult(false);
}

JSValueRef returnsZero(const TavixNativeCall& call) {
    return call.numberResult(0);
}

JSValueRef returnsMinusOne(const TavixNativeCall& call) {
    return call.numberResult(-1);
}

JSValueRef returnsEmptyText(const TavixNativeCall& call) {
    // An empty string value, not null, so script-side string handling still works on it.
    return call.textResult(std::string());
}

// Fixed coordinates, whatever node or point was asked for.
JSValueRef returnsOrigin(const TavixNativeCall& call) {
    return call.textResult("0,0");
}

JSValueRef returnsNoFont(const TavixNativeCall& call) {
    // Both fields are empty strings, not absent.
    return call.textResult("{\"name\":\"\",\"path\":\"\"}");
}

// Only the argument count chooses the answer: a call with seven arguments gets -1, and a call with
// six or eight gets undefined.
JSValueRef loadResourceWithoutNetwork(const TavixNativeCall& call) {
    return call.count() == 7 ? call.numberResult(-1) : call.undefinedResult();
}

}  // namespace TavixNativeBindings

}  // namespace tavix
