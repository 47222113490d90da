#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "oskit/foundation/Value.h"

// The readable text the SDK's log lines give dictionaries and arrays: one member per line with a
// tab, nested containers printed the same way, non-ASCII text as it is. Secrets never reach it:
// the value of a secret key is replaced by "******" and the key kept.
class LogDescription {
public:
    // "{\n\tkey : value,\n...}" for a dictionary, "[\n\telement,\n...]" for an array, the last comma
    // of the whole text removed; "%@" for anything else. `secretKeys` adds keys to mask beyond the
    // named ones (isSecretKey), such as an endpoint's one-letter password key.
    static std::string descriptionWithLocale(const oskit::Value& value, const std::vector<std::string>& secretKeys = {});

    // Keys that name a password, token, session id or sign, in any case: ones containing "pwd",
    // "password", "passwd" or "token", and "tk", "sid", "sign", "sessionid", "session_id".
    static bool isSecretKey(std::string_view key);
    // The keys of a comma-separated list ("b,c,sid").
    static std::vector<std::string> keyList(std::string_view commaSeparated);

    static constexpr const char* kMask = "******";
};
