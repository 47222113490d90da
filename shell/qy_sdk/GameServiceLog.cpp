#include "shell/qy_sdk/GameServiceLog.h"

#include "oskit/foundation/Log.h"

// Writes only the message to the system log; the object is ignored.
void gameServiceLog(const void*, const std::string& message) {
    oskit::nsLogText(message);
}
