/*
 * Builds the role record kept after a role report, from JSON text, a decoded dictionary or a flat
 * SPJson reader, and writes part of it back out as JSON. initWithJson only decodes and hands the
 * object on to initWithDictionary, so those two share one key mapping. initWithSPJson keeps its
 * own mapping with explicit defaults. toJason writes ten fields and leaves out fightVal, gold and
 * profession.
 */
#include "shell/qy_sdk/ZSUserData.h"

#include "oskit/foundation/ValueJson.h"
#include "shell/qy_sdk/SPJson.h"

using oskit::Value;

ZSUserData ZSUserData::initWithJson(std::string_view json) {
    std::optional<Value> object = oskit::valueFromJson(json);
    // A parse failure or any decoded value that is not an object, such as an array or a number, is
    // replaced by an empty Value, so every member is then read from that.
    return initWithDictionary(object && object->isDictionary() ? *object : Value());
}

ZSUserData ZSUserData::initWithDictionary(const Value& object) {
    ZSUserData record;
    record.roleName = object["role_name"];
    record.zoneName = object["server_name"];
    record.gangName = object["party_name"];
    record.accountId = object["chl_uid"];
    record.accountName = object["server_id"];
    record.roleId = object["role_id"].intValue();
    record.roleLv = object["role_level"].intValue();
    record.zoneId = object["party_id"].intValue();
    record.money = object["role_balance"].intValue();
    record.VipLevel = object["vip_level"].intValue();
    // gold and fightVal are set only when their member tests true, so a missing member leaves the
    // default 0; gold takes the 64-bit integerValue while the other numbers take intValue.
    if (object["friendlist"]) {
        record.gold = object["friendlist"].integerValue();
    }
    record.profession = object["profession"];
    if (object["role_power"]) {
        record.fightVal = object["role_power"].intValue();
    }
    return record;
}

ZSUserData ZSUserData::initWithSPJson(const SPJson& reader) {
    ZSUserData record;
    record.roleName = reader.getStringByKey("role_name", "");
    record.zoneName = reader.getStringByKey("server_name", "");
    record.gangName = reader.getStringByKey("party_name", "");
    record.accountId = reader.getStringByKey("chl_uid", "");
    record.accountName = reader.getStringByKey("server_id", "");
    record.roleId = reader.getIntByKey("role_id", 0);
    record.roleLv = reader.getIntByKey("role_level", 0);
    record.zoneId = reader.getIntByKey("party_id", 0);
    record.money = reader.getIntByKey("role_balance", 0);
    record.VipLevel = reader.getIntByKey("vip_level", 0);
    // Here gold comes from the "gold" text, not from "friendlist" as in initWithDictionary, and
    // integerValueOfText parses it with "0" as the default text.
    record.gold = oskit::integerValueOfText(reader.getStringByKey("gold", "0"));
    record.profession = reader.getStringByKey("profession", "");
    record.fightVal = reader.getIntByKey("role_power", 0);
    return record;
}

std::string ZSUserData::toJason() const {
    Value object;
    // Integers go out as decimal texts, so a roleLv of 35 becomes "35".
    object.set("roleId", std::to_string(roleId));
    object.set("roleLv", std::to_string(roleLv));
    object.set("zoneId", std::to_string(zoneId));
    object.set("money", std::to_string(money));
    object.set("VipLevel", std::to_string(VipLevel));
    object.set("roleName", roleName);
    object.set("zoneName", zoneName);
    object.set("gangName", gangName);
    object.set("accountId", accountId);
    object.set("accountName", accountName);
    // Texts that JSON cannot hold (not UTF-8) give an empty object rather than a broken text.
    return oskit::jsonFromValue(object).value_or("{}");
}
