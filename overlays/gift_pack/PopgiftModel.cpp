/*
 * Builds a received gift goods record from one entry, using the shared goods-entry key table.
 */
#include "overlays/gift_pack/PopgiftModel.h"

PopgiftModel PopgiftModel::PopgiftDict(const oskit::Value& entry) {
    return fillGiftRecord<PopgiftModel>(entry, goodsEntryFields<PopgiftModel>());
}
