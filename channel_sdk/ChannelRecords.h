#pragma once

#include <cstdint>
#include <string>

#include "channel_sdk/Money.h"
#include "oskit/foundation/Value.h"

// The role record the game fills in for the channel SDK (role updates and payments). Four setters
// normalise: party name and profession keep "" for a missing or null value, creation time and
// fight power "0"; any other value is kept as its text ("%@", so numbers become decimal text).
class ChannelRoleInfo {
public:
    std::string serverId;
    std::string serverName;
    std::string gameRoleName;
    std::string gameRoleID;
    std::string gameUserBalance;
    std::string vipLevel;
    std::string gameUserLevel;

    const std::string& partyName() const { return m_partyName; }
    void setPartyName(const oskit::Value& value) { m_partyName = textOr(value, ""); }
    const std::string& roleCreatTime() const { return m_roleCreatTime; }
    void setRoleCreatTime(const oskit::Value& value) { m_roleCreatTime = textOr(value, "0"); }
    const std::string& fightPower() const { return m_fightPower; }
    void setFightPower(const oskit::Value& value) { m_fightPower = textOr(value, "0"); }
    const std::string& profession() const { return m_profession; }
    void setProfession(const oskit::Value& value) { m_profession = textOr(value, ""); }

    // The value's "%@" text, or `fallback` when it is absent or null.
    static std::string textOr(const oskit::Value& value, const char* fallback);

private:
    std::string m_partyName;
    std::string m_roleCreatTime;
    std::string m_fightPower;
    std::string m_profession;
};

// The product record the game fills in for a payment.
struct ChannelProductInfo {
    std::string goodsID;
    std::string productName;
    // The game's order id.
    std::string productOrderID;
    std::uint64_t count = 0;
    // What the player pays, exact.
    Money amount;
    std::string callbackUrl;
    std::string extrasParams;
    Money price;
    std::string quantifier;
    std::string productDesc;
};
