// The pay group's information requests: balances, SDK and game information, pay records, pay way.
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVInfoResponses.h"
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
        // Each pair is stored through HTTPFields::setObjectForField under its key, in the order
        // given.
        HTTPFields::setObjectForField(request, value, key);
    }
    return request;
}

// A success's value to `success`, or the server error to `failed` when the reply was refused.
template <typename Result, typename Success>
void succeedWith(const std::optional<Result>& result, const Success& success,
                 const DVPayAPI::MessageFailure& failed) {
    // An empty result means the reply could not be read into the model; failed then gets the
    // server-error text.
    if (result) {
        call(success, *result);
    } else {
        call(failed, Value(DVReply::kServerErrorText));
    }
}

}  // namespace

void DVPayAPI::GetMyPtbMoneyWithsuccess(std::function<void(const GetMyPtbResult&)> success,
                                        MessageFailure failed) {
    // Sends the app id under "z" and the user name under "b". Unless isTextOne holds for the
    // reply's "z", failed gets the message under "c"; a failed connection reports
    // kCannotConnectText.
    postEncoded(
        DVPath::kCoinBalance, fieldRequest({{"z", store()->appID()}, {"b", store()->userName()}}),
        [success = std::move(success), failed](const Value& reply) {
            if (!isTextOne(reply, "z")) {
                call(failed, DVReply::message(reply, "c"));
            } else {
                succeedWith(DVReply::readModel<GetMyPtbResult>(reply), success, failed);
            }
        },
        failWith(failed, DVReply::kCannotConnectText));
}

void DVPayAPI::GetMyDiscountMoneyWithsuccess(std::function<void(const GetMyDiscountResult&)> success,
                                             MessageFailure failed) {
    // Same as the coin balance request, with the game id added under "c".
    postEncoded(
        DVPath::kVoucherBalance,
        fieldRequest({{"z", store()->appID()}, {"b", store()->userName()}, {"c", store()->gameID()}}),
        [success = std::move(success), failed](const Value& reply) {
            if (!isTextOne(reply, "z")) {
                call(failed, DVReply::message(reply, "c"));
            } else {
                succeedWith(DVReply::readModel<GetMyDiscountResult>(reply), success, failed);
            }
        },
        failWith(failed, DVReply::kCannotConnectText));
}

void DVPayAPI::doGetSdkInfo(std::function<void(const Value& data)> success, MessageFailure failed) {
    // Built with set directly rather than fieldRequest; the platform "ios", the SDK version, the
    // game id and the channel id go along.
    Value request = Value::dictionary({});
    request.set("z", store()->appID());
    request.set("x", Value("ios"));
    request.set("v", Value(DVEndpoints::sdkVersion()));
    request.set("g", store()->gameID());
    request.set("f", store()->chanelid());
    postEncoded(
        DVPath::kSdkInfo, request,
        [success = std::move(success), failed](const Value& reply) {
            if (DVReply::isSuccess(reply, "code")) {
                succeedWith(DVReply::readSuccess(reply,
                                                 [](const oskit::ValueReader& members) {
                                                     const oskit::ValueReader data = members.object("data");
                                                     // The url is read only so the reader checks it;
                                                     // success still gets the whole data object.
                                                     data.text("url");
                                                     return data.value();
                                                 }),
                            success, failed);
            }
        },
        failWith(failed, DVReply::kServerErrorText));
}

void DVPayAPI::payRecordsWithStatus(const Value& status, const Value& page,
                                    std::function<void(const OrderRecords&)> success, MessageFailure failed) {
    // Here the user name goes under "z" and the app id under "b", the reverse of the balance
    // requests; status and page are sent as given.
    postEncoded(
        DVPath::kPayRecords,
        fieldRequest({{"z", store()->userName()}, {"b", store()->appID()}, {"c", status}, {"d", page}}),
        [success = std::move(success), failed](const Value& reply) {
            // Success is judged on "code", and the failure message is read from "msg".
            if (!isTextOne(reply, "code")) {
                call(failed, DVReply::message(reply, "msg"));
            } else {
                succeedWith(DVReply::readModel<OrderRecords>(reply), success, failed);
            }
        },
        failWith(failed, DVReply::kCannotConnectText));
}

void DVPayAPI::getGameDetailInfosuccess(std::function<void(const Value& data)> success,
                                        MessageFailure failed) {
    // Posted through NetWorkManager to the base URL plus "d" rather than through postEncoded.
    NetWorkManager::sharedInstance().POST(
        DVEndpoints::baseURL() + "d", fieldRequest({{"z", store()->appID()}, {"b", store()->gameID()}}),
        [success = std::move(success), failed](const Value& reply) {
            if (!isTextOne(reply, "code")) {
                call(failed, DVReply::message(reply, "msg"));
            } else {
                // The members are handed on as they came, once the model has read them.
                succeedWith(DVReply::readSuccess(reply,
                                                 [](const oskit::ValueReader& members) {
                                                     GameDetail::responseWithDic(members);
                                                     return members.object("data").value();
                                                 }),
                            success, failed);
            }
        },
        failWith(failed, DVReply::kCannotConnectText));
}

void DVPayAPI::GetPayWayssuccess(std::function<void(const Value& value)> success, MessageFailure failed) {
    // The live advertising id goes under "h"; "os" is set afterwards, outside fieldRequest.
    Value request =
        fieldRequest({{"z", store()->appID()}, {"b", store()->gameID()}, {"h", liveAdvertisingId()}});
    request.set("os", Value("ios"));
    postEncoded(
        DVPath::kPayWays, request,
        [success = std::move(success), failed](const Value& reply) {
            if (!isTextOne(reply, "code")) {
                call(failed, DVReply::message(reply, "msg"));
                // Returns so a refused reply never reaches the reader.
                return;
            }
            const auto way = DVReply::readSuccess(reply, [](const oskit::ValueReader& members) {
                // Every row is read, so a damaged row after the one taken still refuses the reply.
                std::optional<Value> chosen;
                // The first row whose "z" is the whole number 2 gives the way: its "d" text.
                for (const oskit::ValueReader& row :
                     members.objects("data").value_or(std::vector<oskit::ValueReader>())) {
                    const Value d = row.textValue("d");
                    if (!chosen && row.wholeNumber("z") == 2) {
                        chosen = d;
                    }
                }
                return chosen;
            });
            // An outer none is a refused reply and reports the server error. An inner none,
            // meaning no row had "z" 2, calls neither callback.
            if (!way) {
                call(failed, Value(DVReply::kServerErrorText));
            } else if (*way) {
                call(success, **way);
            }
        },
        failWith(failed, DVReply::kCannotConnectText));
}
