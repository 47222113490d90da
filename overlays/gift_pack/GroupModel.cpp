/*
 * Builds time-limited pack rows from reply entries and records slot picks on them.
 * groupModelWithDict reads the shared goods keys plus the pack's own keys. chooseItem writes a
 * picked candidate into the row's slot list and into the item_goods_* fields.
 */
#include "overlays/gift_pack/GroupModel.h"

GroupModel GroupModel::groupModelWithDict(const oskit::Value& entry) {
    std::vector<GiftRecordField<GroupModel>> fields = goodsEntryFields<GroupModel>();
    // The pack keys are appended after the shared goods keys, so one fill pass reads both sets
    // from the same entry.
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

bool GroupModel::chooseItem(std::int32_t slot, const GroupModel& picked) {
    // Slots count from 1, so slot 2 lands in item_slots[1]; slot 0 or 4 returns false before any
    // field is written.
    if (slot < 1 || slot > static_cast<std::int32_t>(item_slots.size())) {
        return false;
    }
    item_goods_id = picked.goodsid;
    item_goods_ico = picked.icon;
    item_goods_name = picked.goodsname;
    item_goods_num = picked.goodsnum;
    // The slot number is recorded with the latest choice, so item_goods_* always tell which slot
    // was filled last.
    item_goods_pooot = slot;
    // A pick without an id still fills the slot (its id reads 0, as an unreadable id does).
    item_slots[static_cast<std::size_t>(slot - 1)] = {
        picked.goodsid.isAbsent() ? oskit::Value(0) : picked.goodsid, picked.goodsname, picked.icon,
        picked.goodsnum};
    return true;
}
