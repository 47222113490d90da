/*
 * Builds and sends the pavilion's requests. `parameters` starts each request from the stored
 * server id, and adds chl_uid and the role fields when asked. `list`, `draw` and the claim methods
 * add their own keys. Every request then passes through `send`, which checks the shape of a
 * success reply before handing its data on. The callbacks capture the path pointer, so the path
 * must outlive the reply. Every caller passes a PavilionPath constant.
 */
#include "overlays/resource_pavilion/PavilionRequests.h"

#include <utility>

#include "oskit/foundation/Log.h"
#include "overlays/resource_pavilion/PavilionPaths.h"
#include "overlays/resource_pavilion/PavilionReplies.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYNetWorkManager.h"

using oskit::Value;

namespace {

// These seven keys are added only when a request asks for role fields. server_id is always sent.
constexpr const char* kRoleFields[] = {
    PreservationData::kServerName, PreservationData::kRoleId,     PreservationData::kRoleName,
    PreservationData::kRoleBalance, PreservationData::kRoleLevel, PreservationData::kVipLevel,
    PreservationData::kPartyName,
};

}  // namespace

Value PavilionRequests::parameters(bool role, bool uid) {
    // Starts from an empty dictionary on each call, so nothing carries over from one request to
    // the next.
    Value parameters = Value(oskit::ValueDictionary());
    // An absent stored value removes its key, so unstored fields stay out.
    parameters.set("server_id", PreservationData::loadNSStringValueWithKey(PreservationData::kServerId));
    if (uid) {
        parameters.set("chl_uid", PreservationData::loadNSStringValueWithKey(PreservationData::kUid));
    }
    if (role) {
        for (const char* key : kRoleFields) {
            parameters.set(key, PreservationData::loadNSStringValueWithKey(key));
        }
    }
    return parameters;
}

void PavilionRequests::send(const char* path, const Value& parameters, Data done, bool logFailure,
                            Refused refused) {
    QYNetWorkManager::shareManager().post(
        path, parameters,
        [path, done = std::move(done), refused = std::move(refused)](const ServerReply& reply) {
            // The shape is checked only on a success. A non-success leaves `wrong` empty and goes
            // on to `refused`.
            const std::string wrong =
                reply.isSuccess() ? PavilionReplies::refusal(path, reply.data()) : std::string();
            // For a bad shape, the log line reads like "pavilion reply <path> <code>, refused:
            // <reason>".
            oskit::nsLog("pavilion reply %s %s%s", path, reply.codeText().c_str(),
                         wrong.empty() ? "" : (", refused: " + wrong).c_str());
            // The whole reply is logged only at debug level. The line above gives a short summary.
            oskit::nsLogDebug("%s", reply.value().description().c_str());
            // A success of the wrong shape ends as a lost request does.
            if (!wrong.empty()) {
                // Neither `done` nor `refused` runs, so the caller's screen keeps what it showed
                // before.
                return;
            }
            // On a success only `done` runs, and on a refusal only `refused` runs. A missing
            // callback is skipped.
            if (reply.isSuccess()) {
                if (done) {
                    done(reply.data());
                }
            } else if (refused) {
                const Value& msg = reply.msg();
                // A missing, non-text or empty "msg" becomes kNoReason.
                refused(msg.isString() && !msg.string().empty() ? msg.string() : std::string(kNoReason));
            }
        },
        [path, logFailure](const oskit::net::HttpError& error, const Value& reply) {
            if (logFailure) {
                oskit::nsLog("pavilion reply %s failed: %s", path, error.text().c_str());
            }
        });
}

void PavilionRequests::list(const char* path, int acttype, Data done) {
    // A list request carries only server_id and acttype. acttype goes out as a number, for example
    // 4 for the welfare wheel.
    Value sent = parameters(false, false);
    sent.set("acttype", acttype);
    send(path, sent, std::move(done));
}

void PavilionRequests::draw(const char* path, std::int32_t activityId, Value playNum, Data done,
                            Refused refused) {
    // Draws carry the role fields but not chl_uid. The activity id goes out as decimal text, so 7
    // is sent as "7".
    Value sent = parameters(true, false);
    sent.set("activity_id", std::to_string(activityId));
    sent.set("play_num", std::move(playNum));
    // Draws never log a transport failure. Only they and the chest pass `refused` on.
    send(path, sent, std::move(done), false, std::move(refused));
}

void PavilionRequests::getZygData(Data done) {
    list(PavilionPath::kSourceActList, kResourceActType, std::move(done));
}

void PavilionRequests::getZygInfoData(const Value& activityId, Data done) {
    Value sent = parameters(false, false);
    // The id goes out as the caller passed it, without any conversion.
    sent.set("activity_id", activityId);
    send(PavilionPath::kSourceActInfo, sent, std::move(done));
}

void PavilionRequests::receiveSourceGift(const Value& activityid, Data done) {
    // A resource claim carries chl_uid as well as the role fields.
    Value sent = parameters(true, true);
    sent.set("activityid", activityid);
    send(PavilionPath::kReceiveSourceGift, sent, std::move(done));
}

void PavilionRequests::getflzpData(Data done) {
    list(PavilionPath::kWelfareTurntableActInfo, kWelfareActType, std::move(done));
}

void PavilionRequests::welfareTurntablePlay(std::int32_t activityId, std::int32_t playNum, Data done,
                                            Refused refused) {
    // The count goes out as text, so a five-draw sends play_num "5".
    draw(PavilionPath::kWelfareTurntablePlay, activityId, std::to_string(playNum), std::move(done),
         std::move(refused));
}

void PavilionRequests::getCjzpData(Data done) {
    list(PavilionPath::kSuperTurntableActInfo, kSuperActType, std::move(done));
}

void PavilionRequests::superTurntablePlay(std::int32_t activityId, std::int32_t playNum, Data done,
                                          Refused refused) {
    draw(PavilionPath::kSuperTurntablePlay, activityId, std::to_string(playNum), std::move(done),
         std::move(refused));
}

void PavilionRequests::reveiveSuperCumulativeReward(std::int32_t activityId, Data done, Refused refused) {
    // The chest sends its count as a number, the draws as text.
    draw(PavilionPath::kReveiveSuperCumulativeReward, activityId, 1, std::move(done), std::move(refused));
}

void PavilionRequests::getzztqData(Data done) {
    list(PavilionPath::kPrivilegeActList, kPrivilegeActType, std::move(done));
}

void PavilionRequests::ReceivePrivilegeGif(const Value& activityid, Data done) {
    // Built the same way as a resource claim: role fields plus chl_uid.
    Value sent = parameters(true, true);
    sent.set("activityid", activityid);
    // Of all the requests, only this one logs its transport failure.
    send(PavilionPath::kReceivePrivilegeGift, sent, std::move(done), true);
}
