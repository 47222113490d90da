// The pay group's information requests: balances, SDK and game information, pay records, pay way.
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVPayAPI.h"
#include "platform_sdk/core/DVRequest.h"
#include "platform_sdk/core/HTTPFields.h"

using oskit::Value;
using namespace DVRequest;

namespace {

// These requests send a missing value as the empty text.
Value fieldRequest(std::initializer_list<std::pair<const char*, Value>> fields) {
    Value request = Value::dictionary({});
    for (const auto& [key, value] : fields) {
        HTTPFields::setObjectForField(request, value, key);
    }
    return request;
}

}  // namespace

void DVPayAPI::GetMyPtbMoneyWithsuccess(std::function<void(const GetMyPtbResult&)> success, MessageFailure failed) {
    postEncoded(
        DVPath::kCoinBalance, fieldRequest({{"z", store()->appID()}, {"b", store()->userName()}}),
        [success = std::move(success), failed](const Value& reply) {
            if (isTextOne(reply, "z")) {
                call(success, GetMyPtbResult::responseWithDic(reply));
            } else {
                call(failed, reply["c"]);
            }
        },
        failWith(failed, DVReply::kCannotConnectText));
}

void DVPayAPI::GetMyDiscountMoneyWithsuccess(std::function<void(const GetMyDiscountResult&)> success,
                                             MessageFailure failed) {
    postEncoded(
        DVPath::kVoucherBalance,
        fieldRequest({{"z", store()->appID()}, {"b", store()->userName()}, {"c", store()->gameID()}}),
        [success = std::move(success), failed](const Value& reply) {
            if (isTextOne(reply, "z")) {
                call(success, GetMyDiscountResult::responseWithDic(reply));
            } else {
                call(failed, reply["c"]);
            }
        },
        failWith(failed, DVReply::kCannotConnectText));
}

void DVPayAPI::doGetSdkInfo(std::function<void(const Value& data)> success, MessageFailure failed) {
    Value request = Value::dictionary({});
    request.set("z", store()->appID());
    request.set("x", Value("ios"));
    request.set("v", Value(DVEndpoints::sdkVersion()));
    request.set("g", store()->gameID());
    request.set("f", store()->chanelid());
    postEncoded(
        DVPath::kSdkInfo, request,
        [success = std::move(success)](const Value& reply) {
            if (DVReply::isSuccess(reply, "code")) {
                call(success, reply["data"]);
            }
        },
        failWith(failed, DVReply::kServerErrorText));
}

void DVPayAPI::payRecordsWithStatus(const Value& status, const Value& page,
                                    std::function<void(const OrderRecords&)> success, MessageFailure failed) {
    postEncoded(
        DVPath::kPayRecords,
        fieldRequest({{"z", store()->userName()}, {"b", store()->appID()}, {"c", status}, {"d", page}}),
        [success = std::move(success), failed](const Value& reply) {
            if (isTextOne(reply, "code")) {
                call(success, OrderRecords::responseWithDic(reply));
            } else {
                call(failed, reply["msg"]);
            }
        },
        failWith(failed, DVReply::kCannotConnectText));
}

void DVPayAPI::getGameDetailInfosuccess(std::function<void(const Value& data)> success, MessageFailure failed) {
    NetWorkManager::sharedInstance().POST(
        DVEndpoints::baseURL() + "d", fieldRequest({{"z", store()->appID()}, {"b", store()->gameID()}}),
        [success = std::move(success), failed](const Value& reply) {
            if (isTextOne(reply, "code")) {
                call(success, reply["data"]);
            } else {
                call(failed, reply["msg"]);
            }
        },
        failWith(failed, DVReply::kCannotConnectText));
}

void DVPayAPI::GetPayWayssuccess(std::function<void(const Value& value)> success, MessageFailure failed) {
    Value request = fieldRequest({{"z", store()->appID()}, {"b", store()->gameID()}, {"h", liveAdvertisingId()}});
    request.set("os", Value("ios"));
    postEncoded(
        DVPath::kPayWays, request,
        [success = std::move(success), failed](const Value& reply) {
            if (!isTextOne(reply, "code")) {
                call(failed, reply["msg"]);
                return;
            }
            for (const Value& row : reply["data"].array()) {
                if (row["z"].intValue() == 2) {
                    call(success, row["d"]);
                    return;
                }
            }
        },
        failWith(failed, DVReply::kCannotConnectText));
}
