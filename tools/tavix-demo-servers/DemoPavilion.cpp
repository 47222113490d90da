/*
 * Scripts the resource pavilion's operator-server endpoints from the fixed kActivities and
 * kPrivileges tables: activity list and details, privilege list, claims and gift orders. Goods ids
 * are derived from the activity or privilege id, and contents builds the same goods each time, so
 * list, info, receive and order agree on them. Purchases come from m_orders, which order fills and
 * isBuy asks; claims come from m_claimed. Both are guarded by m_mutex. The constructor has to run
 * after the other gift-order answer is scripted, because it captures that handler and forwards the
 * orders that are not the pavilion's.
 */
#include "tools/tavix-demo-servers/DemoPavilion.h"

#include <ctime>
#include <string>
#include <utility>

#include "tools/tavix-demo-servers/DemoGoods.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::FakeOperatorServer;
using test::valueReply;

constexpr long long kDay = 86400;

// isBuy is the bought flag the activity starts with; free marks the activity whose order is
// answered as free and never waits for a payment.
struct Activity {
    int id;
    const char* title;
    const char* price;
    // Seconds from now to the end (negative: ended).
    long long endsIn;
    int isBuy;
    bool free;
};

// One to buy, one bought and waiting for its claim, one ended and free.
constexpr Activity kActivities[] = {
    {8101, "成长资源包", "12.50", kDay, 0, false},
    {8102, "每日资源礼", "30", kDay + 3 * 3600 + 25 * 60, 1, false},
    {8103, "限时补给", "0.5", -3600, 0, true},
};

struct Privilege {
    int id;
    const char* title;
    const char* price;
    long long endsIn;
    int isBuy;
};

constexpr Privilege kPrivileges[] = {
    {8201, "白银赞助", "68.00", 3 * kDay + 5 * 3600, 0},
    {8202, "黄金赞助", "128.00", 12 * 3600 + 30 * 60, 1},
};

// Ends are sent as now plus endsIn on each request, so an activity shows the same time left
// however long the server has run.
long long now() {
    return static_cast<long long>(std::time(nullptr));
}

Value ok(Value data) {
    return FakeOperatorServer::envelope(1, "success", std::move(data));
}

}  // namespace

DemoPavilion::DemoPavilion(test::FakeOperatorServer& server, test::FakePlatformServer& pictures,
                           OrderPaid paid)
    : m_pictures(pictures), m_orders(std::move(paid)) {
    server.replyWith(FakeOperatorServer::kSourceActList, [this](const Received& r) { return list(r); });
    server.replyWith(FakeOperatorServer::kSourceActInfo, [this](const Received& r) { return info(r); });
    server.replyWith(FakeOperatorServer::kReceiveSourceGift,
                     [this](const Received& r) { return receive(r); });
    server.replyWith(FakeOperatorServer::kPrivilegeActList,
                     [this](const Received& r) { return privileges(r); });
    server.replyWith(FakeOperatorServer::kReceivePrivilegeGift,
                     [this](const Received& r) { return receive(r); });
    // Taken before it is replaced; it may be empty, and then order answers every order itself.
    const FakeOperatorServer::Handler others = server.scripted(FakeOperatorServer::kOrderGift);
    server.replyWith(FakeOperatorServer::kOrderGift,
                     [this, others](const Received& r) { return order(r, others); });
}

Value DemoPavilion::goods(int id, const char* name, int count, const char* price) const {
    // Both spellings of the name: the landscape detail reads its root goods' title.
    return Value::dictionary({{"goodsid", id},
                              {"goodsname", name},
                              {"title", name},
                              {"goodsnum", count},
                              {"price", price},
                              {"icon", DemoGoods::iconUrl(m_pictures, name)}});
}

// Goods ids are the id times ten plus a position. Activity 8101 has main goods 81011 and sublist
// 81012 to 81014; privilege 8201 has 82011, then 82012 and 82013. order relies on the +1 for the
// main goods.
std::optional<DemoPavilion::Contents> DemoPavilion::contents(int id) const {
    const int base = id * 10;
    for (const Activity& activity : kActivities) {
        if (activity.id == id) {
            return Contents{
                Value::array({goods(base + 1, "礼盒", 1, activity.price)}),
                Value::array({goods(base + 2, "金币", 5000, "0"), goods(base + 3, "体力药剂", 3, "0"),
                              goods(base + 4, "强化石", 10, "0")})};
        }
    }
    // The two tables' ids do not overlap, so the search order does not change the result.
    for (const Privilege& privilege : kPrivileges) {
        if (privilege.id == id) {
            return Contents{
                Value::array({goods(base + 1, "赞助称号", 1, privilege.price)}),
                Value::array({goods(base + 2, "钻石", 100, "0"), goods(base + 3, "金币", 20000, "0")})};
        }
    }
    return std::nullopt;
}

// A claim or a paid order makes the id read as bought, and otherwise the table's starting flag
// stands, so 8102 reads bought before any order. m_orders.bought may ask the payment callback and
// drop settled orders, which is why this is not const and needs the lock.
int DemoPavilion::isBuy(int id, int atStart) {
    return claimed(id) || m_orders.bought(id) ? 1 : atStart;
}

// Reads only the constant table and picture URLs, so no lock is taken.
DemoPavilion::Reply DemoPavilion::list(const Received&) const {
    Value entries = Value::array({});
    for (const Activity& activity : kActivities) {
        entries.append(Value::dictionary({{"activity_id", activity.id},
                                          {"title", activity.title},
                                          {"price", activity.price},
                                          {"logo", DemoGoods::iconUrl(m_pictures, "礼盒")},
                                          {"is_free", activity.free ? 1 : 0}}));
    }
    return valueReply(ok(Value::dictionary({{"list", entries}})));
}

DemoPavilion::Reply DemoPavilion::info(const Received& request) {
    // Only activity ids are answered here; a privilege id gets the error envelope, though contents
    // knows it.
    const int id = request.bodyJson["activity_id"].intValue();
    for (const Activity& activity : kActivities) {
        if (activity.id != id) {
            continue;
        }
        std::lock_guard lock(m_mutex);
        // contents has a value for every table id, so the dereference holds.
        const Contents held = *contents(id);
        return valueReply(ok(Value::dictionary(
            {{"activity_id", id},
             {"title", activity.title},
             {"activity_intro", std::string(activity.title) + "：购买后立即领取礼盒，之后每日领取"},
             {"turntable_num", 2},
             {"end_time", now() + activity.endsIn},
             {"is_buy", isBuy(id, activity.isBuy)},
             {"is_receive", claimed(id) ? 1 : 0},
             {"rootlist", held.rootlist},
             {"sublist", held.sublist}})));
    }
    return valueReply(FakeOperatorServer::envelope(0, "no such activity"));
}

DemoPavilion::Reply DemoPavilion::receive(const Received& request) {
    // Registered for both activity and privilege claims. The body key is "activityid", not the
    // "activity_id" that info reads.
    const int id = request.bodyJson["activityid"].intValue();
    const std::optional<Contents> held = contents(id);
    if (!held) {
        return valueReply(FakeOperatorServer::envelope(0, "no such activity"));
    }
    {
        // Any known id is recorded as claimed, whether bought or not, and a second claim changes
        // nothing.
        std::lock_guard lock(m_mutex);
        m_claimed.insert(id);
    }
    // The goods the player was shown: the main goods, then the sublist.
    Value goodslist = held->rootlist;
    // For 8101 the player gets 81011, then 81012, 81013 and 81014.
    for (const Value& entry : held->sublist.array()) {
        goodslist.append(entry);
    }
    return valueReply(ok(Value::dictionary({{"goodslist", goodslist}})));
}

DemoPavilion::Reply DemoPavilion::privileges(const Received&) {
    // Held for the whole loop, since isBuy and claimed read state that order and receive change.
    std::lock_guard lock(m_mutex);
    Value entries = Value::array({});
    for (const Privilege& privilege : kPrivileges) {
        const Contents held = *contents(privilege.id);
        // This nested info sends end_time and is_buy as strings, where info sends numbers.
        const Value info =
            Value::dictionary({{"activity_id", privilege.id},
                               {"title", privilege.title},
                               {"end_time", std::to_string(now() + privilege.endsIn)},
                               {"is_buy", std::to_string(isBuy(privilege.id, privilege.isBuy))},
                               {"is_receive", claimed(privilege.id) ? "1" : "0"},
                               {"price", privilege.price},
                               {"rootlist", held.rootlist},
                               {"sublist", held.sublist}});
        entries.append(Value::dictionary({{"activity_id", privilege.id},
                                          {"title", privilege.title},
                                          {"price", privilege.price},
                                          {"logo", DemoGoods::iconUrl(m_pictures, "称号")},
                                          {"activity_info", info}}));
    }
    return valueReply(ok(Value::dictionary({{"list", entries}})));
}

DemoPavilion::Reply DemoPavilion::order(const Received& request,
                                        const test::FakeOperatorServer::Handler& others) {
    // The pavilion's orders name one of its activities and that activity's main goods (the shop
    // has activity ids of its own that may be the same numbers).
    const int id = request.bodyJson["activityid"].intValue();
    // The main goods id is id * 10 + 1. Activity 8101 with goods_id 81011 is the pavilion's;
    // goods_id 81012, or a shop order whose activity number matches, is not.
    const bool mainGoods = request.bodyJson["goods_id"].description() == std::to_string(id * 10 + 1);
    const char* name = nullptr;  // the payment centre shows it as the product
    bool free = false;
    for (const Activity& activity : kActivities) {
        if (activity.id == id && mainGoods) {
            name = activity.title;
            free = activity.free;
        }
    }
    // The ternary keeps an earlier activity match; the ids do not collide across tables, so at
    // most one table sets name.
    for (const Privilege& privilege : kPrivileges) {
        name = privilege.id == id && mainGoods ? privilege.title : name;
    }
    // An order that is not the pavilion's goes to the earlier answer. With none scripted, it falls
    // through and is answered here with no name and nothing recorded.
    if (!name && others) {
        return others(request);
    }
    std::lock_guard lock(m_mutex);
    // "PV", the current seconds, then a counter taken under the lock, so two orders in the same
    // second still differ.
    const std::string orderid = "PV" + std::to_string(now()) + std::to_string(m_nextOrder++);
    // Free orders and orders that are not the pavilion's are never recorded, so they never make
    // anything read as bought.
    if (name && !free) {
        m_orders.ordered(orderid, id);
    }
    Value reply = FakeOperatorServer::orderGiftReply(request.bodyJson, orderid, free ? "1" : "0");
    if (name) {
        // goods_name is replaced with the activity or privilege title, which the payment centre
        // shows as the product.
        Value data = reply["data"];
        data.set("goods_name", name);
        reply.set("data", data);
    }
    return valueReply(reply);
}

}  // namespace tavix::demo
