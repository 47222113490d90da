#include "overlays/gift_pack/GroupModel.h"

GroupModel GroupModel::groupModelWithDict(const oskit::Value& entry) {
    std::vector<GiftRecordField<GroupModel>> fields = goodsEntryFields<GroupModel>();
    fields.insert(fields.end(), {
                                    {"activity_id", &GroupModel::activity_id},
                                    {"item_goods_id", &GroupModel::item_goods_id},
                                    {"item_goods_name", &GroupModel::item_goods_name},
                                    {"item_goods_ico", &GroupModel::item_goods_ico},
                                    {"item_goods_num", &GroupModel::item_goods_num},
                                    {"logo", &GroupModel::logo},
                                    {"item_goods_pooot", &GroupModel::item_goods_pooot},
                                    {"is_free", &GroupModel::is_free},
                                });
    return fillGiftRecord<GroupModel>(entry, fields);
}
