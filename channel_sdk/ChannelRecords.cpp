/*
 * Gives a role field's "%@" text, or the fallback when absent or null.
 */
#include "channel_sdk/ChannelRecords.h"

std::string ChannelRoleInfo::textOr(const oskit::Value& value, const char* fallback) {
    if (value.isAbsent() || value.isNull()) {
        return fallback;
    }
    return value.description();
}
