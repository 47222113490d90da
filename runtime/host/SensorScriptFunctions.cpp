/*
 * Script entry points for sensors: startSensor takes a sensor type and an interval kind,
 * stopSensor takes a type, and both forward to the sensors of the current iOS native context.
 */
#include "runtime/host/SensorScriptFunctions.h"

#include "runtime/core/TavixNativeCall.h"
#include "runtime/core/TavixNativeObject.h"
#include "runtime/host/Sensors.h"
#include "runtime/host/iOSNativeContext.h"

namespace tavix {

namespace {

Sensors* currentSensors() {
    // With no current context, or one that is not an iOSNativeContext, this is null, and both
    // calls return undefined having done nothing.
    auto* context = dynamic_cast<iOSNativeContext*>(NativeContext::current());
    return context ? context->sensors() : nullptr;
}

JSValueRef startSensor(const TavixNativeCall& call) {
    const int type = call.int32(0);
    const int intervalKind = call.int32(1);
    if (Sensors* sensors = currentSensors()) {
        sensors->start(type, intervalKind);
    }
    return call.undefinedResult();
}

JSValueRef stopSensor(const TavixNativeCall& call) {
    const int type = call.int32(0);
    if (Sensors* sensors = currentSensors()) {
        sensors->stop(type);
    }
    return call.undefinedResult();
}

}  // namespace

void installSensorScriptFunctions() {
    TavixNativeObject::install("startSensor", tavixNativeCallback<startSensor>);
    TavixNativeObject::install("stopSensor", tavixNativeCallback<stopSensor>);
}

}  // namespace tavix
