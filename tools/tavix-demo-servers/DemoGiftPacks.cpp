/*
 * Answers the operator server's gift-pack paths from state shared under one mutex: the claimed
 * chests by activity type, the sponsorship flag and m_limitedOrders for the purchase-limited
 * packs. The constructor registers six handlers that capture this object. Tab replies are built
 * fresh on each request, reading that state to set their "hasgift" or "is_receive" and to drop
 * purchase-limited packs that m_limitedOrders reports bought. Orders record a purchase-limited
 * activity against their order id, and a later order of a bought pack is refused. Goods entries
 * get icon URLs on the pictures server through DemoGoods::iconUrl.
 */
#include "tools/tavix-demo-servers/DemoGiftPacks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "tools/tavix-demo-servers/DemoGoods.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::FakeOperatorServer;
using test::valueReply;

// Unix seconds from the system clock, used for the packs' end times and in order ids.
long long nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Envelope with code 1 and "success" around the tab's data.
Value success(Value data) {
    return FakeOperatorServer::envelope(1, "success", std::move(data));
}

// The purchase-limited packs: activity and root goods.
constexpr struct {
    int activity;
    const char* goods;
} kLimitedPacks[] = {{401, "7001"}, {402, "7002"}, {403, "7003"}};

// The purchase-limited activity ordering `goods` buys; 0 for other goods.
int limitedActivityOf(const std::string& goods) {
    // Linear search by root goods id: "7002" gives 402, "5001" gives 0.
    for (const auto& pack : kLimitedPacks) {
        if (goods == pack.goods) {
            return pack.activity;
        }
    }
    return 0;
}

}  // namespace

// Without a paid callback m_limitedOrders is built empty-handed, so no limited pack ever counts as
// bought.
DemoGiftPacks::DemoGiftPacks(test::FakeOperatorServer& server, test::FakePlatformServer& pictures,
                             DemoPaidOrders::OrderPaid paid)
    : m_server(server), m_pictures(pictures), m_limitedOrders(std::move(paid)) {
    m_server.replyWith(FakeOperatorServer::kTimeActInfo,
                       [this](const Received& r) { return timeLimited(r); });
    m_server.replyWith(FakeOperatorServer::kSponsorActInfo,
                       [this](const Received& r) { return sponsorship(r); });
    m_server.replyWith(FakeOperatorServer::kPurchaseLimitActList,
                       [this](const Received& r) { return purchaseLimited(r); });
    m_server.replyWith(FakeOperatorServer::kReceiveFreeGift,
                       [this](const Received& r) { return freeGift(r); });
    m_server.replyWith(FakeOperatorServer::kReceiveGift,
                       [this](const Received& r) { return claimSponsorship(r); });
    m_server.replyWith(FakeOperatorServer::kOrderGift, [this](const Received& r) { return order(r); });
}

// Only candidates get a parentid, which links each to its root pack's goodsid; roots are left
// without one.
Value DemoGiftPacks::goods(const std::string& id, const char* name, int count,
                           const std::string& parent) const {
    Value entry = Value::dictionary({{"goodsid", id},
                                     {"goodsname", name},
                                     {"goodsnum", count},
                                     {"icon", DemoGoods::iconUrl(m_pictures, name)}});
    if (!parent.empty()) {
        entry.set("parentid", parent);
    }
    return entry;
}

// Tab 1: two packs; each asks for three of its own candidates.
DemoGiftPacks::Reply DemoGiftPacks::timeLimited(const Received&) {
    // Root 5001 gets five candidates and 5002 four, though each asks for three.
    std::lock_guard lock(m_mutex);
    Value first = goods("5001", "钻石", 60);
    first.set("price", "6.50");
    first.set("title", "钻石自选礼包");
    Value second = goods("5002", "金币", 1000);
    second.set("price", "9.9");
    second.set("title", "金币自选礼包");
    Value candidates{oskit::ValueArray()};
    const struct {
        const char* id;
        const char* name;
        int count;
        const char* parent;
    } items[] = {
        {"5101", "体力药水", 5, "5001"},  {"5102", "经验书", 3, "5001"},   {"5103", "强化石", 10, "5001"},
        {"5104", "钻石碎片", 20, "5001"}, {"5105", "升级卷轴", 2, "5001"}, {"5201", "金币袋", 500, "5002"},
        {"5202", "体力面包", 4, "5002"},  {"5203", "经验果", 8, "5002"},   {"5204", "洗练石", 6, "5002"}};
    for (const auto& item : items) {
        candidates.append(goods(item.id, item.name, item.count, item.parent));
    }
    return valueReply(success(Value::dictionary({{"headtitle", "限时礼包 · 今日特惠"},
                                                 {"intro", "每个礼包可自选三件道具，限时出售，售完即止。"},
                                                 {"hasgift", m_chestsClaimed.count(1) ? 0 : 1},
                                                 {"activityid", "301"},
                                                 {"rootlist", Value::array({first, second})},
                                                 {"sublist", candidates}})));
}

// The same list serves the sponsorship tab and the claim reply, so both show identical goods.
Value DemoGiftPacks::sponsorContents() const {
    return Value::array({goods("6101", "钻石", 100), goods("6102", "金币", 5000), goods("6103", "体力", 50),
                         goods("6104", "经验", 2000), goods("6105", "强化石", 20), goods("6106", "卷轴", 3)});
}

// Tab 2: one pack; it reads "购买" until claimed, then "已领取".
DemoGiftPacks::Reply DemoGiftPacks::sponsorship(const Received&) {
    std::lock_guard lock(m_mutex);
    // isbuy and isreceive both follow the one flag, flipped only by claimSponsorship.
    const int done = m_sponsorClaimed ? 1 : 0;
    Value root = Value::dictionary(
        {{"isbuy", done}, {"isreceive", done}, {"goodsid", kSponsorGoods}, {"price", "0.50"}});
    return valueReply(success(Value::dictionary({{"headtitle", "赞助礼包"},
                                                 {"intro", "赞助礼包今日免费，点击购买即可领取全部道具。"},
                                                 {"hasgift", m_chestsClaimed.count(2) ? 0 : 1},
                                                 {"activityid", "302"},
                                                 {"rootlist", Value::array({root})},
                                                 {"sublist", sponsorContents()}})));
}

// Tab 3: three packs with goods lists of 5, 2 and 3 entries; the second ends in milliseconds.
DemoGiftPacks::Reply DemoGiftPacks::purchaseLimited(const Received&) {
    std::lock_guard lock(m_mutex);
    // End times from now: 401 in 2 × 86400 + 3600 = 176400 s, 402 in 5 hours but scaled to
    // milliseconds, 403 in 600 s.
    const long long now = nowSeconds();
    Value packs{oskit::ValueArray()};
    packs.append(Value::dictionary(
        {{"activity_id", 401},
         {"headtitle", "周末限购 · 豪华礼包"},
         {"price", "30"},
         {"root_goods_id", "7001"},
         {"endtime", now + 2 * 86400 + 3600},
         {"goods_list",
          Value::array({goods("7101", "钻石", 300), goods("7102", "金币", 20000), goods("7103", "体力", 100),
                        goods("7104", "经验", 5000), goods("7105", "强化石", 50)})}}));
    packs.append(Value::dictionary(
        {{"activity_id", 402},
         {"headtitle", "每日限购 · 体力补给"},
         {"price", "12.5"},
         {"root_goods_id", "7002"},
         {"endtime", (now + 5 * 3600) * 1000},
         {"goods_list", Value::array({goods("7201", "体力", 60), goods("7202", "卷轴", 1)})}}));
    packs.append(Value::dictionary(
        {{"activity_id", 403},
         {"headtitle", "新手限购"},
         {"price", "6"},
         {"root_goods_id", "7003"},
         {"endtime", now + 600},
         {"goods_list", Value::array({goods("7301", "金币", 8888), goods("7302", "经验", 888),
                                      goods("7303", "钻石", 60)})}}));
    // Packs are filtered after building, so a bought activity disappears while the others keep
    // their order.
    Value forSale{oskit::ValueArray()};
    for (const Value& pack : packs.array()) {
        if (!m_limitedOrders.bought(pack["activity_id"].intValue())) {
            forSale.append(pack);
        }
    }
    return valueReply(success(Value::dictionary({{"name", "限购礼包"},
                                                 {"intro", "每个礼包限购一次，活动结束后下架。"},
                                                 {"is_receive", m_chestsClaimed.count(10) ? 0 : 1},
                                                 {"activity_list", forSale}})));
}

// Locks because it is also called from outside the handlers; the mutex is mutable so this const
// method can take it. True only for the four chest types and while unclaimed.
bool DemoGiftPacks::chestHoldsGift(long long type) const {
    std::lock_guard lock(m_mutex);
    return std::find(std::begin(kChestTypes), std::end(kChestTypes), type) != std::end(kChestTypes) &&
           m_chestsClaimed.count(type) == 0;
}

// The chest: one free gift per tab ("acttype"), then "已领取"; no other type has a chest.
DemoGiftPacks::Reply DemoGiftPacks::freeGift(const Received& request) {
    // Unknown types are refused before locking; type 11 is accepted here even though its tab is
    // served elsewhere.
    const long long type = request.bodyJson["acttype"].integerValue();
    if (std::find(std::begin(kChestTypes), std::end(kChestTypes), type) == std::end(kChestTypes)) {
        return valueReply(FakeOperatorServer::envelope(0, "暂无可领取的礼包"));
    }
    std::lock_guard lock(m_mutex);
    // The set makes each chest give once: a second claim of the same type finds it present and is
    // refused.
    if (!m_chestsClaimed.insert(type).second) {
        return valueReply(FakeOperatorServer::envelope(0, "已领取"));
    }
    // The diamond count scales with the type: 10 for type 1, 110 for type 11.
    return valueReply(success(Value::dictionary(
        {{"goodslist", Value::array({goods("8101", "钻石", 10 * type), goods("8102", "金币", 888)})}})));
}

DemoGiftPacks::Reply DemoGiftPacks::claimSponsorship(const Received&) {
    // The flag is set once and never cleared, so every later claim is refused and the tab reads
    // bought.
    std::lock_guard lock(m_mutex);
    if (m_sponsorClaimed) {
        return valueReply(FakeOperatorServer::envelope(0, "已领取"));
    }
    m_sponsorClaimed = true;
    return valueReply(success(Value::dictionary({{"goodslist", sponsorContents()}})));
}

// Orders as the server makes them; the sponsorship pack is free and a sold purchase-limited pack
// is not sold again.
DemoGiftPacks::Reply DemoGiftPacks::order(const Received& request) {
    // The whole order runs under the lock, so the bought check and recording the order cannot
    // interleave with another order.
    std::lock_guard lock(m_mutex);
    const std::string goods = request.bodyJson["goods_id"].description();
    const int limited = limitedActivityOf(goods);
    if (limited != 0 && m_limitedOrders.bought(limited)) {
        return valueReply(FakeOperatorServer::envelope(0, "该礼包限购一次，已购买"));
    }
    // The counter separates orders made within the same second.
    const std::string orderid = "GP" + std::to_string(nowSeconds()) + std::to_string(m_nextOrder++);
    if (limited != 0) {
        // Recorded against its activity so m_limitedOrders can later report it bought and hide the
        // pack.
        m_limitedOrders.ordered(orderid, limited);
    }
    // The third argument is "1" only for the sponsorship goods.
    Value reply =
        FakeOperatorServer::orderGiftReply(request.bodyJson, orderid, goods == kSponsorGoods ? "1" : "0");
    // The payment centre shows the pack's own name.
    const struct {
        const char* goods;
        const char* name;
    } names[] = {{"5001", "钻石礼包"},
                 {"5002", "金币礼包"},
                 {kSponsorGoods, "赞助礼包"},
                 {"7001", "周末限购 · 豪华礼包"},
                 {"7002", "每日限购 · 体力补给"},
                 {"7003", "新手限购"}};
    // Goods absent from the table keep whatever name orderGiftReply gave; a match copies out
    // "data", renames it and sets it back.
    for (const auto& entry : names) {
        if (goods == entry.goods) {
            Value data = reply["data"];
            data.set("goods_name", entry.name);
            reply.set("data", data);
        }
    }
    return valueReply(reply);
}

}  // namespace tavix::demo
