#pragma once

#include "runtime/core/TavixNativeCall.h"

namespace tavix::TavixNativeBindings {

// Script-side halves of the `tavix_native` functions: convert the arguments, call the back end,
// convert the result. The table of TavixNativeObject lists them by script name.

// System and device.
JSValueRef getUserAgent(const TavixNativeCall& call);
JSValueRef getPlatform(const TavixNativeCall& call);
JSValueRef getSystemInfo(const TavixNativeCall& call);
JSValueRef getVersion(const TavixNativeCall& call);
JSValueRef loglevel(const TavixNativeCall& call);
JSValueRef alert(const TavixNativeCall& call);
JSValueRef enableConsole(const TavixNativeCall& call);
JSValueRef setKeepScreenOn(const TavixNativeCall& call);
JSValueRef getBatteryInfo(const TavixNativeCall& call);
JSValueRef setClipboardData(const TavixNativeCall& call);
JSValueRef getClipboardData(const TavixNativeCall& call);
JSValueRef onNetworkStatusChange(const TavixNativeCall& call);
JSValueRef getNetworkType(const TavixNativeCall& call);
JSValueRef setScreenBrightness(const TavixNativeCall& call);
JSValueRef getScreenBrightness(const TavixNativeCall& call);
JSValueRef vibrate(const TavixNativeCall& call);
JSValueRef btoa_atob(const TavixNativeCall& call);
JSValueRef decodeCharset(const TavixNativeCall& call);
JSValueRef getOption(const TavixNativeCall& call);
JSValueRef log(const TavixNativeCall& call);
JSValueRef sendInfoToPlugin(const TavixNativeCall& call);
JSValueRef capability(const TavixNativeCall& call);
JSValueRef sendFpsLog(const TavixNativeCall& call);
JSValueRef reload(const TavixNativeCall& call);
JSValueRef performanceNow(const TavixNativeCall& call);
// randomHex(n): n bytes (1..65536) from the system's random source as hex digits; "" otherwise.
JSValueRef randomHex(const TavixNativeCall& call);

// Scripts, engine and timers.
JSValueRef requireSource(const TavixNativeCall& call);
JSValueRef gc(const TavixNativeCall& call);
JSValueRef uncaughtPromise(const TavixNativeCall& call);
JSValueRef addTimer(const TavixNativeCall& call);
JSValueRef removeTimer(const TavixNativeCall& call);

// Neutral results of functions whose service is installed later by its own layer.
JSValueRef returnsUndefined(const TavixNativeCall& call);
JSValueRef returnsNull(const TavixNativeCall& call);
JSValueRef returnsFalse(const TavixNativeCall& call);
JSValueRef returnsZero(const TavixNativeCall& call);
JSValueRef returnsMinusOne(const TavixNativeCall& call);
JSValueRef returnsEmptyText(const TavixNativeCall& call);
// "0,0": a point of an unknown display-list node.
JSValueRef returnsOrigin(const TavixNativeCall& call);
// {"name":"","path":""}: a font that did not load.
JSValueRef returnsNoFont(const TavixNativeCall& call);
// -1 (answered without a task) for the seven-argument form, undefined otherwise.
JSValueRef loadResourceWithoutNetwork(const TavixNativeCall& call);

}  // namespace tavix::TavixNativeBindings
