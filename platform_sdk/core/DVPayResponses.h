#pragma once

#include <optional>
#include <vector>

#include "platform_sdk/core/DVBaseResponse.h"

// Replies of the balance, order, top-up and pay-record requests.

struct GetMyPtbResult : DVBaseResponse {
    oskit::Value ptb;
    static GetMyPtbResult responseWithDic(const oskit::ValueReader& dic);
};

struct GetMyDiscountResult : DVBaseResponse {
    oskit::Value discountNum;
    static GetMyDiscountResult responseWithDic(const oskit::ValueReader& dic);
};

struct PtbPay : DVBaseResponse {
    oskit::Value orderID;
    static PtbPay responseWithDic(const oskit::ValueReader& dic);
};

struct DiscountPayWay : DVBaseResponse {
    oskit::Value orderID;
    static DiscountPayWay responseWithDic(const oskit::ValueReader& dic);
};

// The signed order text for the payment provider's app.
struct AlipayInfo : DVBaseResponse {
    oskit::Value signStr;
    static AlipayInfo responseWithDic(const oskit::ValueReader& dic);
};

struct NotifyServer : DVBaseResponse {
    // Its own message property (mesage stays empty).
    oskit::Value messge;
    oskit::Value url;
    static NotifyServer responseWithDic(const oskit::ValueReader& dic);
};

struct QuickPay : DVBaseResponse {
    oskit::Value url;
    oskit::Value orderID;
    static QuickPay responseWithDic(const oskit::ValueReader& dic);
};

struct WeiXinInfo : DVBaseResponse {
    oskit::Value appid;
    oskit::Value noncestr;
    oskit::Value package;
    oskit::Value partnerid;
    oskit::Value prepayid;
    oskit::Value sign;
    // Always text: the "%@" form of the reply's time stamp.
    oskit::Value timestamp;
    static WeiXinInfo responseWithDic(const oskit::ValueReader& dic);
};

struct OrderRecords : DVBaseResponse {
    oskit::Value orderID;
    oskit::Value amount;
    oskit::Value Paytype;
    oskit::Value creatSinceTime;
    oskit::Value creatTime;
    // One record per element of the reply's "data" array; none when "data" is no array.
    std::optional<std::vector<OrderRecords>> dataArray;
    static OrderRecords responseWithDic(const oskit::ValueReader& dic);
};

struct PayWay : DVBaseResponse {
    // One pay way per element of the reply's "data" array (code "z", message "b").
    std::optional<std::vector<PayWay>> data;
    static PayWay responseWithDic(const oskit::ValueReader& dic);
};
