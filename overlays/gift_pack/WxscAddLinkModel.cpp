/*
 * Builds one reward tier from a reply entry. fillGiftRecord pairs each of the five keys with the
 * member of the same name, four of them 32-bit integers.
 */
#include "overlays/gift_pack/WxscAddLinkModel.h"

#include "overlays/gift_pack/GiftRecordFill.h"

WxscAddLinkModel WxscAddLinkModel::WxscAddLinkDict(const oskit::Value& entry) {
    return fillGiftRecord<WxscAddLinkModel>(entry, {
                                                       {"click", &WxscAddLinkModel::click},
                                                       {"id", &WxscAddLinkModel::id},
                                                       {"num", &WxscAddLinkModel::num},
                                                       {"title", &WxscAddLinkModel::title},
                                                       {"val", &WxscAddLinkModel::val},
                                                   });
}
