/*
 * Builds each reply model by mapping the server's short keys onto its members with readReplyKeys.
 * The letters differ per reply: "b" is the balance in one model, the order id in another and the
 * message in NotifyServer. Most models read the reply object itself. WeiXinInfo reads a nested
 * "data" object, while OrderRecords and PayWay turn a "data" array into a list of models of their
 * own type, with keys of their own for each element.
 */
#include "platform_sdk/core/DVPayResponses.h"

using oskit::Value;

GetMyPtbResult GetMyPtbResult::responseWithDic(const oskit::ValueReader& dic) {
    GetMyPtbResult model;
    readReplyKeys<GetMyPtbResult>(
        model, dic,
        {{"z", &GetMyPtbResult::code}, {"b", &GetMyPtbResult::ptb}, {"c", &GetMyPtbResult::mesage}});
    return model;
}

GetMyDiscountResult GetMyDiscountResult::responseWithDic(const oskit::ValueReader& dic) {
    GetMyDiscountResult model;
    readReplyKeys<GetMyDiscountResult>(model, dic,
                                       {{"z", &GetMyDiscountResult::code},
                                        {"b", &GetMyDiscountResult::discountNum},
                                        {"c", &GetMyDiscountResult::mesage}});
    return model;
}

PtbPay PtbPay::responseWithDic(const oskit::ValueReader& dic) {
    PtbPay model;
    readReplyKeys<PtbPay>(model, dic,
                          {{"z", &PtbPay::code}, {"c", &PtbPay::mesage}, {"b", &PtbPay::orderID}});
    return model;
}

DiscountPayWay DiscountPayWay::responseWithDic(const oskit::ValueReader& dic) {
    DiscountPayWay model;
    readReplyKeys<DiscountPayWay>(
        model, dic,
        {{"z", &DiscountPayWay::code}, {"c", &DiscountPayWay::mesage}, {"b", &DiscountPayWay::orderID}});
    return model;
}

AlipayInfo AlipayInfo::responseWithDic(const oskit::ValueReader& dic) {
    AlipayInfo model;
    readReplyKeys<AlipayInfo>(model, dic, {{"c", &AlipayInfo::signStr}});
    return model;
}

NotifyServer NotifyServer::responseWithDic(const oskit::ValueReader& dic) {
    NotifyServer model;
    readReplyKeys<NotifyServer>(
        model, dic, {{"b", &NotifyServer::messge}, {"z", &NotifyServer::code}, {"c", &NotifyServer::url}});
    return model;
}

QuickPay QuickPay::responseWithDic(const oskit::ValueReader& dic) {
    QuickPay model;
    readReplyKeys<QuickPay>(
        model, dic,
        {{"z", &QuickPay::code}, {"b", &QuickPay::url}, {"c", &QuickPay::mesage}, {"d", &QuickPay::orderID}});
    return model;
}

WeiXinInfo WeiXinInfo::responseWithDic(const oskit::ValueReader& dic) {
    WeiXinInfo model;
    // All of these keys sit inside "data", not at the reply's top level.
    const oskit::ValueReader data = dic.object("data");
    readReplyKeys<WeiXinInfo>(model, data,
                              {{"appid", &WeiXinInfo::appid},
                               {"noncestr", &WeiXinInfo::noncestr},
                               {"package", &WeiXinInfo::package},
                               {"partnerid", &WeiXinInfo::partnerid},
                               {"prepayid", &WeiXinInfo::prepayid},
                               {"sign", &WeiXinInfo::sign}});
    // The stamp is turned into its text form whatever type it came as, so 123 becomes "123".
    model.timestamp = Value(data.textValue("timestamp").description());
    return model;
}

OrderRecords OrderRecords::responseWithDic(const oskit::ValueReader& dic) {
    OrderRecords model;
    // Data of another kind is no list of records: the model has none (not a refusal).
    if (!dic.value()["data"].isArray()) {
        return model;
    }
    const std::optional<std::vector<oskit::ValueReader>> elements = dic.objects("data");
    // A list the reader cannot take as objects also leaves the model without one.
    if (!elements) {
        return model;
    }
    // Emplaced before the loop, so an empty array gives an empty list rather than none.
    model.dataArray.emplace();
    for (const oskit::ValueReader& element : *elements) {
        OrderRecords record;
        // Each element becomes its own OrderRecords, whose dataArray stays none; "create_time" and
        // "d" fill two separate time fields.
        readReplyKeys<OrderRecords>(record, element,
                                    {{"z", &OrderRecords::orderID},
                                     {"b", &OrderRecords::amount},
                                     {"paytype", &OrderRecords::Paytype},
                                     {"create_time", &OrderRecords::creatSinceTime},
                                     {"d", &OrderRecords::creatTime}});
        model.dataArray->push_back(std::move(record));
    }
    return model;
}

PayWay PayWay::responseWithDic(const oskit::ValueReader& dic) {
    PayWay model;
    // The outer code and message sit under "code" and "msg", while each element's sit under "z"
    // and "b".
    readReplyKeys<PayWay>(model, dic, {{"code", &PayWay::code}, {"msg", &PayWay::mesage}});
    // Without a readable "data" list, data stays none.
    if (const auto elements = dic.objects("data")) {
        model.data.emplace();
        for (const oskit::ValueReader& element : *elements) {
            PayWay way;
            readReplyKeys<PayWay>(way, element, {{"z", &PayWay::code}, {"b", &PayWay::mesage}});
            model.data->push_back(std::move(way));
        }
    }
    return model;
}
