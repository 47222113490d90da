/*
 * Gathers the goods-entry keys that two records share into one base, and gives each record a fill
 * table pairing every key with the member of the same name. A record derives from
 * GoodsEntryFields, and goodsEntryFields<Record>() turns each base member pointer into a Record
 * member pointer for that table.
 */
#pragma once

#include <vector>

#include "oskit/foundation/Value.h"
#include "overlays/gift_pack/GiftRecordFill.h"

// The keys of a goods entry that the goods record and the received-gift record share; text and
// number fields hold the value as it came.
struct GoodsEntryFields {
    oskit::Value acttype;
    oskit::Value cpgoodsid;
    oskit::Value fixnum;
    oskit::Value flashtime;
    oskit::Value gameid;
    oskit::Value goodsid;
    oskit::Value goodsname;
    oskit::Value goodsnum;
    oskit::Value goodstype;
    oskit::Value icon;
    oskit::Value isbuy;
    oskit::Value isreceive;
    oskit::Value parentid;
    oskit::Value price;
    oskit::Value title;
    oskit::Value valuable;
    oskit::Value weight;
};

// The fill table of those keys for a record built on them.
template <typename Record>
std::vector<GiftRecordField<Record>> goodsEntryFields() {
    using Member = oskit::Value Record::*;
    // The static_cast from a base member pointer to a derived one compiles only when Record
    // derives from GoodsEntryFields unambiguously and not virtually. A new field needs both its
    // member and a row here, with the key spelled as the member.
    return {
        {"acttype", static_cast<Member>(&GoodsEntryFields::acttype)},
        {"cpgoodsid", static_cast<Member>(&GoodsEntryFields::cpgoodsid)},
        {"fixnum", static_cast<Member>(&GoodsEntryFields::fixnum)},
        {"flashtime", static_cast<Member>(&GoodsEntryFields::flashtime)},
        {"gameid", static_cast<Member>(&GoodsEntryFields::gameid)},
        {"goodsid", static_cast<Member>(&GoodsEntryFields::goodsid)},
        {"goodsname", static_cast<Member>(&GoodsEntryFields::goodsname)},
        {"goodsnum", static_cast<Member>(&GoodsEntryFields::goodsnum)},
        {"goodstype", static_cast<Member>(&GoodsEntryFields::goodstype)},
        {"icon", static_cast<Member>(&GoodsEntryFields::icon)},
        {"isbuy", static_cast<Member>(&GoodsEntryFields::isbuy)},
        {"isreceive", static_cast<Member>(&GoodsEntryFields::isreceive)},
        {"parentid", static_cast<Member>(&GoodsEntryFields::parentid)},
        {"price", static_cast<Member>(&GoodsEntryFields::price)},
        {"title", static_cast<Member>(&GoodsEntryFields::title)},
        {"valuable", static_cast<Member>(&GoodsEntryFields::valuable)},
        {"weight", static_cast<Member>(&GoodsEntryFields::weight)},
    };
}
