#include "overlays/gift_pack/PopgiftModel.h"

#include "overlays/gift_pack/GiftRecordFill.h"

PopgiftModel PopgiftModel::PopgiftDict(const oskit::Value& entry) {
    return fillGiftRecord<PopgiftModel>(entry, {
                                                   {"acttype", &PopgiftModel::acttype},
                                                   {"cpgoodsid", &PopgiftModel::cpgoodsid},
                                                   {"fixnum", &PopgiftModel::fixnum},
                                                   {"flashtime", &PopgiftModel::flashtime},
                                                   {"gameid", &PopgiftModel::gameid},
                                                   {"goodsid", &PopgiftModel::goodsid},
                                                   {"goodsname", &PopgiftModel::goodsname},
                                                   {"goodsnum", &PopgiftModel::goodsnum},
                                                   {"goodstype", &PopgiftModel::goodstype},
                                                   {"icon", &PopgiftModel::icon},
                                                   {"isbuy", &PopgiftModel::isbuy},
                                                   {"isreceive", &PopgiftModel::isreceive},
                                                   {"parentid", &PopgiftModel::parentid},
                                                   {"price", &PopgiftModel::price},
                                                   {"title", &PopgiftModel::title},
                                                   {"valuable", &PopgiftModel::valuable},
                                                   {"weight", &PopgiftModel::weight},
                                               });
}
