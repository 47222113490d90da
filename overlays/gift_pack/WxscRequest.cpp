/*
 * Helpers the unlimited-recharge dialogs share. roleBody builds a request body from the stored
 * role fields, and post sends a body through the network manager's shared instance, logging each
 * outcome. notifyShop and senderOf write and read the text object of the shop's reload
 * notification. On the success path, post hands a reply on only when GiftReplies::refusal finds
 * nothing wrong with it.
 */
#include "overlays/gift_pack/WxscRequest.h"

#include <utility>

#include "oskit/foundation/Log.h"
#include "oskit/foundation/NotificationCenter.h"
#include "overlays/gift_pack/GiftReplies.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "shell/qy_sdk/timer.h"

using oskit::Value;

namespace WxscRequest {

Value roleBody() {
    Value body{oskit::ValueDictionary()};
    for (const char* key : {PreservationData::kServerId, PreservationData::kGameId, PreservationData::kRoleId}) {
        // A field never stored stays out of the body rather than going empty.
        body.set(key, PreservationData::loadNSStringValueWithKey(key));
    }
    body.set("act_type", kActType);
    return body;
}

std::string minutesOnline(const timer& counter) {
    const std::int32_t minutes = counter.mnowTime() / 60;
    // A count under 60 seconds gives 0 minutes, reported as "1"; 150 seconds gives "2".
    return std::to_string(minutes > 0 ? minutes : 1);
}

void post(const char* path, const Value& body, std::function<void(const ServerReply&)> done) {
    QYNetWorkManager::shareManager().post(
        path, body,
        [path, done = std::move(done)](const ServerReply& reply) {
            // refusal runs only on a success, so a failed code leaves wrong empty and that reply
            // also reaches done.
            const std::string wrong =
                reply.isSuccess() ? GiftReplies::refusal(path, reply.data()) : std::string();
            oskit::nsLogText(std::string("gift shop reply ") + path + " " + reply.codeText() +
                             (wrong.empty() ? "" : ", refused: " + wrong));
            // A success of the wrong shape ends as a lost request does: in the log only.
            if (wrong.empty()) {
                done(reply);
            }
        },
        [path](const oskit::net::HttpError& error, const Value&) {
            oskit::nsLogText(std::string("gift shop reply ") + path + " failed: " + error.text());
        });
}

void notifyShop(const std::string& sender) {
    oskit::NotificationCenter::defaultCenter().post(kNotificationName, nullptr,
                                                     Value::dictionary({{"object", sender}}));
}

std::string senderOf(const Value& userInfo) {
    // A missing or non-text "object" gives the empty string.
    return userInfo["object"].isString() ? userInfo["object"].string() : std::string();
}

}  // namespace WxscRequest
