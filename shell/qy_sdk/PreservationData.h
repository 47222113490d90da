#pragma once

#include <string>
#include <utility>
#include <vector>

#include "oskit/foundation/Value.h"

// The shell's small store of state shared between its parts and kept between runs: the login
// token and user id of the operator's server, the network kind, the game id and the last reported
// role. Values keep their kind (text or number). Everything lives in the standard user defaults,
// written through at once, except the login token, which is a secret and lives in the keychain
// file (a token an earlier version left in the defaults is moved there when it is read).
class PreservationData {
public:
    // Stores `value` under `key`; no value (Absent) removes the key.
    static void saveNSStringValueWith(const oskit::Value& value, const std::string& key);
    // Stores each (key, value) in order, as saveNSStringValueWith does, with one write of the
    // defaults for all of them.
    static void saveNSStringValues(const std::vector<std::pair<std::string, oskit::Value>>& entries);
    // The value under `key`, or no value (Absent).
    static oskit::Value loadNSStringValueWithKey(const std::string& key);
    static void removeNSStringValueWithKey(const std::string& key);
    // A login reply's token or uid as it is stored: a text or a whole number as its text; anything
    // else (or nothing) as no value, which removes the stored one rather than keep "(null)", a
    // printout or the previous account's.
    static oskit::Value loginText(const oskit::Value& value);

    // The keys in use.
    static constexpr const char* kToken = "QYToken";
    static constexpr const char* kUid = "uid";
    static constexpr const char* kGameId = "game_id";
    static constexpr const char* kNetMode = "osNetMode";
    static constexpr const char* kServerId = "server_id";
    static constexpr const char* kServerName = "server_name";
    static constexpr const char* kRoleId = "role_id";
    static constexpr const char* kRoleName = "role_name";
    static constexpr const char* kRoleBalance = "role_balance";
    static constexpr const char* kRoleLevel = "role_level";
    static constexpr const char* kVipLevel = "vip_level";
    static constexpr const char* kPartyName = "party_name";
    // The vendor device id of the public parameters, read and written directly.
    static constexpr const char* kVendorUuid = "uuid";

    // Network kind texts stored under kNetMode.
    static constexpr const char* kNetWifi = "WIFI";
    static constexpr const char* kNetCellular = "4G";
    static constexpr const char* kNetNone = "无服务";
    static constexpr const char* kNetUnknown = "未知网络";
};
