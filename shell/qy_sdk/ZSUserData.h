#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oskit/foundation/Value.h"

class SPJson;

// The role record the game-service client keeps after a role report (in memory only). Text
// fields are Absent when their member was missing.
struct ZSUserData {
    std::int32_t roleId = 0;
    std::int32_t roleLv = 0;
    std::int32_t zoneId = 0;
    std::int32_t money = 0;
    std::int32_t fightVal = 0;
    std::int32_t VipLevel = 0;
    oskit::Value roleName;
    oskit::Value zoneName;
    oskit::Value gangName;
    oskit::Value accountId;
    oskit::Value accountName;
    std::int64_t gold = 0;
    oskit::Value profession;

    // From a role report's JSON object text: "role_name", "server_name", "party_name", "chl_uid",
    // "server_id", "profession" as they are; integer readings of "role_id", "role_level",
    // "party_id", "role_balance", "vip_level", "friendlist" (gold) and "role_power" (fightVal).
    // Text that is no JSON object gives zeros and no texts.
    static ZSUserData initWithJson(std::string_view json);
    // The same record from the members of a decoded object.
    static ZSUserData initWithDictionary(const oskit::Value& object);
    // From a flat reader: texts default to "", integers to 0, gold from "gold".
    static ZSUserData initWithSPJson(const SPJson& reader);
    // A JSON object of the record: the integers as decimal texts under "roleId", "roleLv",
    // "zoneId", "money", "VipLevel", the texts under their field names.
    std::string toJason() const;
};
