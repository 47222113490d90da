#pragma once

#include <functional>

#include "oskit/foundation/Value.h"
#include "platform_sdk/core/DVPayResponses.h"

// What an order request carries besides the session's values: texts as the payment centre
// formatted them. An absent value leaves its key out of the request.
struct DVOrderFields {
    oskit::Value money;
    oskit::Value realMoney;
    // The chosen coupon's id ("cid"); absent without a coupon.
    oskit::Value cid;
    // "1" while the platform subsidy is on, else "0" ("sb").
    oskit::Value sb;
    oskit::Value orderNumber;
    oskit::Value discount;
    oskit::Value roleId;
    oskit::Value serverId;
    oskit::Value productName;
    oskit::Value productDesc;
    // The channel's order id.
    oskit::Value cpExtend;
};

// The pay requests of the platform server, all sent encoded through NetWorkManager: the five
// order roads of the payment centre, the two platform-coin top-ups of the user centre, balances,
// SDK and game information, pay records and the pay way. Each calls at most one of its blocks, on
// the main loop. Server refusals pass the server's own message (and, for the balance orders, its
// status as the code); transport failures give the client's texts.
class DVPayAPI {
public:
    using Value = oskit::Value;
    using MessageFailure = std::function<void(const Value& message)>;
    // (message, code)
    using CodeFailure = std::function<void(const Value& message, const Value& code)>;

    // The failure text with which the server says the order is already paid in full by discounts.
    static constexpr const char* kPaidByDiscounts = "11";

    // Platform-coin top-ups: in the provider's app ("Alipay/alipay") or on a web page ("Wxh5ptb/wxpay").
    static void doBuyPtbByAlipayWithMoney(const Value& money, std::function<void(const AlipayInfo&)> success,
                                          MessageFailure failed);
    static void doBuyPtbByWxWithMoney(const Value& money, std::function<void(const NotifyServer&)> success,
                                      MessageFailure failed);

    // "H5pay/pay": a web payment of `payType` (no subsidy flag).
    static void doH5PayWithMoney(const DVOrderFields& order, const Value& payType,
                                 std::function<void(const NotifyServer&)> success, MessageFailure failed);
    // The provider-app order at `path` ("AlipayappBillion/apppay" or "AlipayappotherBillion/apppay").
    static void doAlipayAppPayWithMoney(const DVOrderFields& order, const std::string& path,
                                        std::function<void(const AlipayInfo&)> success, MessageFailure failed);
    // The web-page order at `path` ("Wxh5Billion/h5pay" or "Wxh5otherBillion/h5pay"); its reply
    // reads "code", "data" and "msg".
    static void doWxPayWithMoney(const DVOrderFields& order, const std::string& path,
                                 std::function<void(const NotifyServer&)> success, MessageFailure failed);

    // Balance orders, settled by the server at once: platform coins (the order number is not
    // sent), vouchers and star coins.
    static void doPtbPayWithMoney(const DVOrderFields& order, std::function<void(const PtbPay&)> success,
                                  CodeFailure failed);
    static void doDjqPayWithMoney(const DVOrderFields& order, std::function<void(const DiscountPayWay&)> success,
                                  CodeFailure failed);
    static void doStarsPayWithMoney(const DVOrderFields& order, std::function<void(const DiscountPayWay&)> success,
                                    CodeFailure failed);

    static void GetMyPtbMoneyWithsuccess(std::function<void(const GetMyPtbResult&)> success, MessageFailure failed);
    static void GetMyDiscountMoneyWithsuccess(std::function<void(const GetMyDiscountResult&)> success,
                                              MessageFailure failed);
    // "Service/getkefu": the reply's "data"; a refusal calls neither block.
    static void doGetSdkInfo(std::function<void(const Value& data)> success, MessageFailure failed);
    static void payRecordsWithStatus(const Value& status, const Value& page,
                                     std::function<void(const OrderRecords&)> success, MessageFailure failed);
    static void getGameDetailInfosuccess(std::function<void(const Value& data)> success, MessageFailure failed);
    // The "d" of the first row of the reply's "data" whose "z" is 2; neither block when none is.
    static void GetPayWayssuccess(std::function<void(const Value& value)> success, MessageFailure failed);

    // Declared by the platform's interface, and empty there: they call neither block.
    static void getGiffCodeForInfoid(const Value&, std::function<void(const Value&)>, MessageFailure) {}
    static void GetGamePresentHtmlsuccess(std::function<void(const Value&)>, MessageFailure) {}
};
