/*
 * Builds the bodies both gift shops post from values PreservationData stores: a server-only base,
 * extended with the activity type, the server name, role fields or the claimed activity. It also
 * picks the items that may fill a time-limited pack slot and turns a refusal or a list member into
 * what a shop uses.
 */
#include "overlays/gift_pack/GiftRequests.h"

#include <algorithm>

#include "shell/qy_sdk/PreservationData.h"

using oskit::Value;

namespace GiftRequests {

namespace {
// The role fields every claim sends.
constexpr const char* kRoleKeys[] = {"role_id", "role_name", "role_balance", "role_level", "vip_level", "party_name"};

void addRole(Value& body) {
    for (const char* key : kRoleKeys) {
        // Each role key goes through addStored, so a role field never stored is left out of the
        // claim rather than sent empty.
        addStored(body, {key});
    }
}
}  // namespace

void addStored(Value& body, std::initializer_list<const char*> keys) {
    // A value never stored is nothing, which a dictionary leaves out.
    for (const char* key : keys) {
        body.set(key, PreservationData::loadNSStringValueWithKey(key));
    }
}

Value serverBody() {
    Value body{oskit::ValueDictionary()};
    addStored(body, {PreservationData::kServerId});
    return body;
}

Value tabBody(std::int32_t acttype) {
    Value body = serverBody();
    body.set("acttype", acttype);
    return body;
}

Value freeGiftBody(std::int32_t acttype) {
    Value body = serverBody();
    addStored(body, {PreservationData::kServerName});
    body.set("acttype", acttype);
    addRole(body);
    return body;
}

Value claimBody(const Value& activityId) {
    Value body = serverBody();
    // Sent as the activity's integer in decimal text, so 12 and "12" both go out as "12".
    body.set("activityid", std::to_string(activityId.intValue()));
    body.set("chl_uid", PreservationData::loadNSStringValueWithKey(PreservationData::kUid));
    addStored(body, {PreservationData::kServerName});
    addRole(body);
    return body;
}

std::vector<Value> candidates(const std::vector<Value>& items, std::int64_t goodsid, const std::int64_t (&chosen)[3]) {
    std::vector<Value> found;
    for (const Value& item : items) {
        const std::int64_t id = item["goodsid"].intValue();
        const bool taken = std::any_of(std::begin(chosen), std::end(chosen),
                                       [id](std::int64_t slot) { return slot != 0 && slot == id; });
        if (item["parentid"].intValue() == goodsid && !taken) {
            found.push_back(item);
        }
    }
    return found;
}

std::string refusalText(const ServerReply& reply) {
    const Value& msg = reply.msg();
    // A missing, non-text or empty "msg" all fall back to kServerError.
    return msg.isString() && !msg.string().empty() ? msg.string() : std::string(kServerError);
}

std::vector<Value> arrayOf(const Value& value) {
    return value.isArray() ? value.array() : std::vector<Value>();
}

}  // namespace GiftRequests
