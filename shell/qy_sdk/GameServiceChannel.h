#pragma once

#include <string>

#include "channel_sdk/Money.h"
#include "oskit/foundation/Value.h"

namespace oskit {
class Application;
}

// The role fields the game-service client hands to the channel SDK (for role updates and
// payments); the channel SDK's own record is filled from these.
struct GameServiceRole {
    oskit::Value serverName;
    oskit::Value roleName;
    oskit::Value serverId;
    oskit::Value roleId;
    oskit::Value balance;
    oskit::Value vipLevel;
    oskit::Value roleLevel;
    oskit::Value partyName;

    // From the members "server_name", "role_name", "server_id", "role_id", "role_balance",
    // "vip_level", "role_level" and "party_name" of a role report or of a created order's data.
    static GameServiceRole fromMembers(const oskit::Value& record) {
        return {record["server_name"],  record["role_name"], record["server_id"],  record["role_id"],
                record["role_balance"], record["vip_level"], record["role_level"], record["party_name"]};
    }
};

// The order the game-service client hands to the channel SDK's payment.
struct GameServicePayment {
    oskit::Value goodsId;
    oskit::Value productName;
    // The operator server's order id, as text: what the channel SDK reports back as "cpOrderId".
    std::string gameOrderId;
    int count = 1;
    // The order's amount, exact (6.50 stays 6.50).
    Money amount;
    std::string callbackUrl;
    std::string extra;
};

// What the game-service client uses of the channel SDK (an outside component reached through its
// one shared object). Every call is made on the main thread; results come later as the channel
// SDK's notifications.
class GameServiceChannel {
public:
    virtual ~GameServiceChannel() = default;

    // Starts the channel SDK with the product key and code; exactly one init notification follows.
    virtual void start(const std::string& productKey, const std::string& productCode,
                       oskit::Application* application, const oskit::Value& launchOptions) = 0;
    virtual int channelType() = 0;
    // 0 when the login window opened; a login notification follows.
    virtual int login() = 0;
    // A logout notification follows.
    virtual void logout() = 0;
    // The channel user id of the verified login, as text (Absent before one).
    virtual oskit::Value currentUserId() = 0;
    // A configuration value of the channel ("customchl"), or Absent.
    virtual oskit::Value configValue(const std::string& key) = 0;
    // 0 when the payment started: one recharge notification follows for it.
    virtual int pay(const GameServicePayment& payment, const GameServiceRole& role) = 0;
    virtual void updateRole(const GameServiceRole& role, bool created) = 0;

    // The process's own: the channel SDK's shared object.
    static GameServiceChannel& process();
};
