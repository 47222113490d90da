/*
 * Builds a prize goods record from one reply entry. fillGiftRecord pairs each of the eight reply
 * keys with the member of the same name.
 */
#include "overlays/gift_pack/PopDialogModel.h"

#include "overlays/gift_pack/GiftRecordFill.h"

PopDialogModel PopDialogModel::PopDialogDict(const oskit::Value& entry) {
    // Each pair ties a key of the entry to the member it fills. A new reply key reaches the record
    // only once it is both declared in PopDialogModel and listed here.
    return fillGiftRecord<PopDialogModel>(entry, {
                                                     {"goods_id", &PopDialogModel::goods_id},
                                                     {"goods_name", &PopDialogModel::goods_name},
                                                     {"goods_num", &PopDialogModel::goods_num},
                                                     {"icon", &PopDialogModel::icon},
                                                     {"price", &PopDialogModel::price},
                                                     {"title", &PopDialogModel::title},
                                                     {"valuable", &PopDialogModel::valuable},
                                                     {"probability", &PopDialogModel::probability},
                                                 });
}
