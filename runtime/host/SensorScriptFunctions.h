#pragma once

namespace tavix {

// Puts `startSensor` and `stopSensor` of `tavix_native` onto the current context's sensors.
void installSensorScriptFunctions();

}  // namespace tavix
