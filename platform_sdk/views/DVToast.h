#pragma once

#include <optional>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/ui/View.h"
#include "platform_sdk/core/QZNMessage.h"

// A server's message as a toast in `view`: the "%@" text of what came; nothing when no message came.
inline void DVToast(oskit::ui::View& view, const oskit::Value& message) {
    QZNMessage::showMessage(message.isAbsent() ? std::nullopt : std::optional(message.description()), view);
}
