// Role reports of the game-service client.

#include "platform_sdk/core/LogSummary.h"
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
    // One write for the whole role: a game may report often, and each write replaces the file.
    GameServiceOperator::Entries fields;
    for (const char* key : kStoredRoleKeys) {
        fields.emplace_back(key, roleReport[key]);
    }
    operatorServer().save(fields);
    if (!m_roleInFlight) {
        sendRole(roleReport);
        return;
    }
    // A game reporting in a loop makes one request at a time: a report waiting for its turn is
    // replaced by a newer one. A creation is news of its own: it waits even behind later updates,
    // and only a newer creation replaces it (the updates before that one are older than it).
    if (isCreation(roleReport)) {
        m_pendingCreation = roleReport;
        m_pendingRole.reset();
    } else {
        m_pendingRole = roleReport;
    }
}

bool StatisticsSDKAPI::isCreation(const Value& roleReport) {
    return roleReport["type"].intValue() == 1;
}

void StatisticsSDKAPI::sendRole(const Value& roleReport) {
    m_roleInFlight = true;
    channel().updateRole(GameServiceRole::fromMembers(roleReport), isCreation(roleReport));

    std::weak_ptr<StatisticsSDKAPI*> self = m_self;
    operatorServer().post(
        QYPath::kUploadRole, roleReport,
        [self](const Value& reply) {
            if (auto client = self.lock(); client && *client) {
                (*client)->onRoleReply(reply);
                (*client)->sendPendingRole();
            }
        },
        [self](const std::string&) {
            if (auto client = self.lock(); client && *client) {
                (*client)->sendPendingRole();
            }
        });
}

void StatisticsSDKAPI::sendPendingRole() {
    m_roleInFlight = false;
    std::optional<Value>& next = m_pendingCreation ? m_pendingCreation : m_pendingRole;
    if (next) {
        const Value report = std::move(*next);
        next.reset();
        sendRole(report);
    }
}

void StatisticsSDKAPI::onRoleReply(const Value& reply) {
    gameServiceLog(this, "doRoleReport reply " + logSummary(reply));
    const bool succeeded = isOperatorSuccess(reply);
    Value userInfo = RoleReportCallBackInfo::fromReply(reply, m_info ? userinfoValue(*m_info) : Value());
    if (succeeded) {
        onlineTimer().createTimerWithTime();
    }
    post(ShellNotification::kSubmitUserInfoSuccess, std::move(userInfo));
    if (!succeeded) {
        gameServiceLog(this, "sumbitUserInfo fail-----" + logSummary(reply["msg"]));
    }
}
