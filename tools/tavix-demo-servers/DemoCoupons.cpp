#include "tools/tavix-demo-servers/DemoCoupons.h"

#include <algorithm>

#include "platform_sdk/core/DVEndpoints.h"
#include "tools/tavix-demo-servers/DemoListPage.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::valueReply;

constexpr const char* kGameName = "星之收集";
constexpr const char* kPeriod = "2026.12.01-2027.01.31";
constexpr const char* kEndTime = "2027-01-31";

// The game's coupons: value and the least payment it applies to, in whole yuan.
struct Offer {
    int money;
    int least;
};
constexpr Offer kOffers[DemoCoupons::kCoupons] = {{5, 30}, {10, 98}, {15, 128}, {30, 328}, {50, 648}, {100, 1000}};

Value failure(const char* message) {
    return Value::dictionary({{"a", 0}, {"b", message}});
}

Value couponRow(int cid, int money, int least) {
    return Value::dictionary({{"gamename", kGameName},
                              {"time", kPeriod},
                              {"cid", cid},
                              {"coupon_money", std::to_string(money)},
                              {"pay_money", std::to_string(least)},
                              {"end_time", kEndTime}});
}

}  // namespace

DemoCoupons::DemoCoupons(test::FakePlatformServer& server) {
    server.replyWith(DVPath::kCouponList, [this](const Received& request) { return list(request); });
    server.replyWith(DVPath::kTakeCoupon, [this](const Received& request) { return claimOne(request); });
    server.replyWith(DVPath::kTakeAllCoupons, [this](const Received& request) { return claimAll(request); });
    server.replyWith(DVPath::kMyCoupons, [this](const Received& request) { return mine(request); });
}

std::set<int>& DemoCoupons::claimedBy(const std::string& user) {
    auto found = m_claimed.find(user);
    if (found == m_claimed.end()) {
        std::set<int> claimed;
        for (int cid = 1; cid <= kPreClaimed; ++cid) {
            claimed.insert(cid);
        }
        found = m_claimed.emplace(user, std::move(claimed)).first;
    }
    return found->second;
}

// "username": every coupon of the game, "is_get" telling the claimed ones.
DemoCoupons::Reply DemoCoupons::list(const Received& request) {
    const std::string user = request.parameters["username"].string();
    if (user.empty()) {
        return valueReply(failure("请先登录"));
    }
    std::lock_guard lock(m_mutex);
    const std::set<int>& claimed = claimedBy(user);
    Value rows = Value::array({});
    for (int cid = 1; cid <= kCoupons; ++cid) {
        Value row = couponRow(cid, kOffers[cid - 1].money, kOffers[cid - 1].least);
        row.set("is_get", claimed.count(cid) ? "1" : "0");
        rows.append(std::move(row));
    }
    return valueReply(Value::dictionary({{"a", 1}, {"b", "ok"}, {"c", Value::dictionary({{"data", rows}})}}));
}

// "username" and "cid".
DemoCoupons::Reply DemoCoupons::claimOne(const Received& request) {
    const std::string user = request.parameters["username"].string();
    const std::string cidText = request.parameters["cid"].description();
    if (user.empty()) {
        return valueReply(failure("请先登录"));
    }
    int cid = 0;
    for (int candidate = 1; candidate <= kCoupons; ++candidate) {
        if (cidText == std::to_string(candidate)) {
            cid = candidate;
        }
    }
    if (cid == 0) {
        return valueReply(failure("抵扣券不存在"));
    }
    std::lock_guard lock(m_mutex);
    if (!claimedBy(user).insert(cid).second) {
        return valueReply(failure("已经领取过了"));
    }
    return valueReply(Value::dictionary({{"a", 1}, {"b", "领取成功"}}));
}

// "username": claims every coupon still open.
DemoCoupons::Reply DemoCoupons::claimAll(const Received& request) {
    const std::string user = request.parameters["username"].string();
    if (user.empty()) {
        return valueReply(failure("请先登录"));
    }
    std::lock_guard lock(m_mutex);
    std::set<int>& claimed = claimedBy(user);
    if (claimed.size() == static_cast<std::size_t>(kCoupons)) {
        return valueReply(failure("暂无可领取的抵扣券"));
    }
    for (int cid = 1; cid <= kCoupons; ++cid) {
        claimed.insert(cid);
    }
    return valueReply(Value::dictionary({{"a", 1}, {"b", "领取成功"}}));
}

// "username", "status" and "pagecode". Usable: the claimed coupons, then four older ones; used and no
// longer usable: seven and six older ones, so every status has two pages.
DemoCoupons::Reply DemoCoupons::mine(const Received& request) {
    const std::string user = request.parameters["username"].string();
    const std::string status = request.parameters["status"].description();
    if (user.empty()) {
        return valueReply(failure("请先登录"));
    }
    Value rows = Value::array({});
    int older = 0;
    if (status == "1") {
        std::lock_guard lock(m_mutex);
        for (int cid : claimedBy(user)) {
            rows.append(couponRow(cid, kOffers[cid - 1].money, kOffers[cid - 1].least));
        }
        older = 4;
    } else if (status == "2") {
        older = 7;
    } else if (status == "0") {
        older = 6;
    } else {
        return valueReply(failure("参数错误"));
    }
    for (int i = 0; i < older; ++i) {
        const Offer& offer = kOffers[i % kCoupons];
        rows.append(couponRow(100 + i, offer.money, offer.least));
    }
    return valueReply(listPage(rows, request.parameters["pagecode"], kPerPage));
}

}  // namespace tavix::demo
