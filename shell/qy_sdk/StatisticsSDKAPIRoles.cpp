// Role reports of the game-service client.

#include "oskit/foundation/ValueJson.h"
#include "shell/qy_sdk/GameServiceLog.h"
#include "shell/qy_sdk/ShellNotifications.h"
#include "shell/qy_sdk/StatisticsSDKAPI.h"
#include "shell/qy_sdk/timer.h"

using oskit::Value;

namespace {

constexpr const char* kUpRolePath = "/v1/game/upRole?";

// The role fields the overlays send with their requests, stored in this order by every report.
constexpr const char* kStoredRoleKeys[] = {"server_id",    "role_id",    "server_name", "role_name",
                                           "role_balance", "role_level", "vip_level",   "party_name"};

}  // namespace

void StatisticsSDKAPI::doRoleReport(const Value& roleReport) {
    if (!roleReport.isDictionary()) {
        gameServiceLog(this, "doRoleReport: the report is not a dictionary; nothing is sent");
        return;
    }
    // Kept through its JSON text, as the record is made from a role's JSON everywhere.
    m_info = oskit::valueFromJson(convertToJsonData(roleReport)).value_or(Value());
    for (const char* key : kStoredRoleKeys) {
        operatorServer().save(roleReport[key], key);
    }

    channel().updateRole(GameServiceRole::fromMembers(roleReport), roleReport["type"].intValue() == 1);

    std::weak_ptr<StatisticsSDKAPI*> self = m_self;
    operatorServer().post(kUpRolePath, roleReport, [self](const Value& reply) {
        if (auto client = self.lock(); client && *client) {
            (*client)->onRoleReply(reply);
        }
    });
}

void StatisticsSDKAPI::onRoleReply(const Value& reply) {
    gameServiceLog(this, maskedForLog(reply).description());
    const bool succeeded = isOperatorSuccess(reply);
    Value userInfo = RoleReportCallBackInfo::fromReply(reply, m_info);
    if (succeeded) {
        onlineTimer().createTimerWithTime();
    }
    post(ShellNotification::kSubmitUserInfoSuccess, std::move(userInfo));
    if (!succeeded) {
        gameServiceLog(this, "sumbitUserInfo fail-----" + reply["msg"].description());
    }
}
