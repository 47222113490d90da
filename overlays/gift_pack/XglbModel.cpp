/*
 * Reads a purchase-limited pack from a reply entry and answers time questions about it.
 * XglbWithDict maps each reply key onto the field of the same name. endSeconds and secondsLeft
 * turn the stored end time into the seconds remaining, which the pack row shows.
 */
#include "overlays/gift_pack/XglbModel.h"

#include "overlays/gift_pack/GiftRecordFill.h"

XglbModel XglbModel::XglbWithDict(const oskit::Value& entry) {
    // goods_list is the only entry given a third argument, true; every other entry uses
    // fillGiftRecord's default.
    return fillGiftRecord<XglbModel>(entry, {
                                                {"headtitle", &XglbModel::headtitle},
                                                {"endtime", &XglbModel::endtime},
                                                {"acttype", &XglbModel::acttype},
                                                {"activity_id", &XglbModel::activity_id},
                                                {"intro", &XglbModel::intro},
                                                {"name", &XglbModel::name},
                                                {"isbuy", &XglbModel::isbuy},
                                                {"isreceive", &XglbModel::isreceive},
                                                {"title", &XglbModel::title},
                                                {"price", &XglbModel::price},
                                                {"root_goods_id", &XglbModel::root_goods_id},
                                                {"root_goods_name", &XglbModel::root_goods_name},
                                                {"root_goods_num", &XglbModel::root_goods_num},
                                                {"root_goods_desc", &XglbModel::root_goods_desc},
                                                {"goods_list", &XglbModel::goods_list, true},
                                            });
}

std::int64_t XglbModel::endSeconds() const {
    // 10^11 seconds lies thousands of years ahead, while millisecond times today already exceed
    // it: 1,700,000,000 stays as seconds, and 1,700,000,000,000 becomes 1,700,000,000.
    return endtime > kMillisecondsAbove ? endtime / 1000 : endtime;
}

std::int64_t XglbModel::secondsLeft(std::int64_t nowSeconds) const {
    const std::int64_t end = endSeconds();
    // An end already past, or equal to now, gives 0 rather than a negative count.
    return end > nowSeconds ? end - nowSeconds : 0;
}
