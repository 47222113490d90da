/*
 * Reads one shop item from a reply entry: fillGiftRecord maps the keys "click", "num", "id" and
 * "price" onto the integer fields of the same names.
 */
#include "overlays/gift_pack/WxscModel.h"

#include "overlays/gift_pack/GiftRecordFill.h"

WxscModel WxscModel::WxscDict(const oskit::Value& entry) {
    return fillGiftRecord<WxscModel>(entry, {
                                                {"click", &WxscModel::click},
                                                {"num", &WxscModel::num},
                                                {"id", &WxscModel::id},
                                                {"price", &WxscModel::price},
                                            });
}
