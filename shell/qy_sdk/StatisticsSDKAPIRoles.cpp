// Role reports of the game-service client.

#include "platform_sdk/core/LogDescription.h"
#include "shell/qy_sdk/GameServiceLog.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYPaths.h"
#include "shell/qy_sdk/ShellNotifications.h"
#include "shell/qy_sdk/StatisticsSDKAPI.h"
#include "shell/qy_sdk/timer.h"

using oskit::Value;

namespace {

// The role fields the overlays send with their requests, stored in this order by every report.
constexpr const char* kStoredRoleKeys[] = {PreservationData::kServerId,    PreservationData::kRoleId,
                                           PreservationData::kServerName,  PreservationData::kRoleName,
                                           PreservationData::kRoleBalance, PreservationData::kRoleLevel,
                                           PreservationData::kVipLevel,    PreservationData::kPartyName};

// The kept role record as the role-report notification carries it.
Value userinfoValue(const ZSUserData& record) {
    Value info = Value::dictionary({{"roleId", record.roleId},
                                    {"roleLv", record.roleLv},
                                    {"zoneId", record.zoneId},
                                    {"money", record.money},
                                    {"fightVal", record.fightVal},
                                    {"VipLevel", record.VipLevel},
                                    {"gold", static_cast<long long>(record.gold)}});
    info.set("roleName", record.roleName);
    info.set("zoneName", record.zoneName);
    info.set("gangName", record.gangName);
    info.set("accountId", record.accountId);
    info.set("accountName", record.accountName);
    info.set("profession", record.profession);
    return info;
}

}  // namespace

void StatisticsSDKAPI::doRoleReport(const Value& roleReport) {
    if (!roleReport.isDictionary()) {
        gameServiceLog(this, "doRoleReport: the report is not a dictionary; nothing is sent");
        return;
    }
    m_info = ZSUserData::initWithJson(convertToJsonData(roleReport));
    for (const char* key : kStoredRoleKeys) {
        operatorServer().save(roleReport[key], key);
    }

    channel().updateRole(GameServiceRole::fromMembers(roleReport), roleReport["type"].intValue() == 1);

    std::weak_ptr<StatisticsSDKAPI*> self = m_self;
    operatorServer().post(QYPath::kUploadRole, roleReport, [self](const Value& reply) {
        if (auto client = self.lock(); client && *client) {
            (*client)->onRoleReply(reply);
        }
    }, nullptr);
}

void StatisticsSDKAPI::onRoleReply(const Value& reply) {
    gameServiceLog(this, LogDescription::descriptionWithLocale(reply));
    const bool succeeded = isOperatorSuccess(reply);
    Value userInfo = RoleReportCallBackInfo::fromReply(reply, m_info ? userinfoValue(*m_info) : Value());
    if (succeeded) {
        onlineTimer().createTimerWithTime();
    }
    post(ShellNotification::kSubmitUserInfoSuccess, std::move(userInfo));
    if (!succeeded) {
        gameServiceLog(this, "sumbitUserInfo fail-----" + reply["msg"].description());
    }
}
