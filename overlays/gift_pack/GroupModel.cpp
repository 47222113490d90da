#include "overlays/gift_pack/GroupModel.h"

#include "overlays/gift_pack/GiftRecordFill.h"

GroupModel GroupModel::groupModelWithDict(const oskit::Value& entry) {
    return fillGiftRecord<GroupModel>(entry, {
                                                 {"acttype", &GroupModel::acttype},
                                                 {"cpgoodsid", &GroupModel::cpgoodsid},
                                                 {"fixnum", &GroupModel::fixnum},
                                                 {"flashtime", &GroupModel::flashtime},
                                                 {"gameid", &GroupModel::gameid},
                                                 {"goodsid", &GroupModel::goodsid},
                                                 {"goodsname", &GroupModel::goodsname},
                                                 {"goodsnum", &GroupModel::goodsnum},
                                                 {"goodstype", &GroupModel::goodstype},
                                                 {"icon", &GroupModel::icon},
                                                 {"isbuy", &GroupModel::isbuy},
                                                 {"isreceive", &GroupModel::isreceive},
                                                 {"parentid", &GroupModel::parentid},
                                                 {"price", &GroupModel::price},
                                                 {"title", &GroupModel::title},
                                                 {"valuable", &GroupModel::valuable},
                                                 {"weight", &GroupModel::weight},
                                                 {"activity_id", &GroupModel::activity_id},
                                                 {"item_goods_id", &GroupModel::item_goods_id},
                                                 {"item_goods_name", &GroupModel::item_goods_name},
                                                 {"item_goods_ico", &GroupModel::item_goods_ico},
                                                 {"item_goods_num", &GroupModel::item_goods_num},
                                                 {"logo", &GroupModel::logo},
                                                 {"item_goods_pooot", &GroupModel::item_goods_pooot},
                                                 {"is_free", &GroupModel::is_free},
                                             });
}
