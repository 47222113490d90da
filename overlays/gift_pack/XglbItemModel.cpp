/*
 * Reads one goods entry of a pack: fillGiftRecord copies "goodsname", "goodsnum", "icon",
 * "goodsid" and "parentid" into the Value fields of the same names, each left as it came for the
 * item cell to show.
 */
#include "overlays/gift_pack/XglbItemModel.h"

#include "overlays/gift_pack/GiftRecordFill.h"

XglbItemModel XglbItemModel::XglbItemDict(const oskit::Value& entry) {
    return fillGiftRecord<XglbItemModel>(entry, {
                                                    {"goodsname", &XglbItemModel::goodsname},
                                                    {"goodsnum", &XglbItemModel::goodsnum},
                                                    {"icon", &XglbItemModel::icon},
                                                    {"goodsid", &XglbItemModel::goodsid},
                                                    {"parentid", &XglbItemModel::parentid},
                                                });
}
