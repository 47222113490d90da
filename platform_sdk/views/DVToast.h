#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/ui/View.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/QZNMessage.h"

// A value as the text the views use: what "%@" prints, empty for nothing (never "(null)").
inline std::string DVTextOf(const oskit::Value& value) {
    return value.isAbsent() || value.isNull() ? std::string() : value.description();
}

// A server's message as a toast in `view`: the "%@" text of what came; nothing when no message came.
inline void DVToast(oskit::ui::View& view, const oskit::Value& message) {
    QZNMessage::showMessage(message.isAbsent() ? std::nullopt : std::optional(message.description()), view);
}

// What a failed request the player started says: the server's text, or "服务器错误" when it sent
// none, so that no failure passes in silence.
inline std::string DVFailureText(const oskit::Value& message) {
    const std::string text = DVTextOf(message);
    return text.empty() ? std::string(DVReply::kServerErrorText) : text;
}
inline void DVFailureToast(oskit::ui::View& view, const oskit::Value& message) {
    QZNMessage::showMessage(DVFailureText(message), view);
}

// The field checks of a form, in order: the first that fails shows its message as a toast in
// `view`. Returns whether all passed.
struct DVFieldCheck {
    bool passes;
    const char* message;
};
inline bool DVCheckFields(oskit::ui::View& view, std::initializer_list<DVFieldCheck> checks) {
    for (const DVFieldCheck& check : checks) {
        if (!check.passes) {
            QZNMessage::showMessage(std::string(check.message), view);
            return false;
        }
    }
    return true;
}
