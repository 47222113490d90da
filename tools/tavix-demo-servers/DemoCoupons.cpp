/*
 * Holds, under one mutex, which coupons each account has claimed and used, and answers the
 * platform server's four coupon paths from that state. claimedBy makes an account's claims on
 * first sight. The payment side spends coupons through use, which marks one used at once, or
 * useWhenPaid, which parks it in m_waiting until settlePaidOrders sees the server confirm that
 * order's web payment.
 */
#include "tools/tavix-demo-servers/DemoCoupons.h"

#include "platform_sdk/core/DVEndpoints.h"
#include "tools/tavix-demo-servers/DemoListPage.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::valueReply;

constexpr const char* kPeriod = "2026.12.01-2027.01.31";
// The expired coupons ended before the demo's coupons began.
constexpr const char* kExpiredEnd = "2026-11-30";

Value couponsFailure(const char* message) {
    return Value::dictionary({{"a", 0}, {"b", message}});
}

// coupon_money is the amount off and pay_money the least order amount, so the first coupon reads 1
// off from 6; the cid comes apart from the coupon so made-up rows can reuse real amounts under
// cids from 100.
Value couponRow(int cid, const DemoCoupons::Coupon& coupon, const char* endTime = DemoCoupons::kEndTime) {
    return Value::dictionary({{"gamename", DemoCoupons::kGameName},
                              {"time", kPeriod},
                              {"cid", cid},
                              {"coupon_money", std::to_string(coupon.money)},
                              {"pay_money", std::to_string(coupon.least)},
                              {"end_time", endTime}});
}

}  // namespace

// Indexed by cid - 1, which every coupons()[cid - 1] lookup relies on; a function-local static,
// built once.
const DemoCoupons::Coupon (&DemoCoupons::coupons())[kCoupons] {
    // The first applies to the sample game's 6 yuan order.
    static const Coupon coupons[kCoupons] = {{1, "新人抵扣券", 6, 1},    {2, "满30减5", 30, 5},
                                             {3, "满98减10", 98, 10},   {4, "满128减15", 128, 15},
                                             {5, "满328减30", 328, 30}, {6, "满648减50", 648, 50}};
    return coupons;
}

DemoCoupons::DemoCoupons(test::FakePlatformServer& server, std::set<std::string> preClaimed)
    : m_server(server), m_preClaimed(std::move(preClaimed)) {
    server.replyWith(DVPath::kCouponList, [this](const Received& request) { return list(request); });
    server.replyWith(DVPath::kTakeCoupon, [this](const Received& request) { return claimOne(request); });
    server.replyWith(DVPath::kTakeAllCoupons, [this](const Received& request) { return claimAll(request); });
    server.replyWith(DVPath::kMyCoupons, [this](const Received& request) { return mine(request); });
}

// On first sight an account in m_preClaimed gets cids 1 and 2, any other an empty set; the
// reference stays valid as other accounts are added, since std::map never moves its nodes.
std::set<int>& DemoCoupons::claimedBy(const std::string& user) {
    auto found = m_claimed.find(user);
    if (found == m_claimed.end()) {
        std::set<int> claimed;
        if (m_preClaimed.count(user)) {
            for (int cid = 1; cid <= kPreClaimed; ++cid) {
                claimed.insert(cid);
            }
        }
        found = m_claimed.emplace(user, std::move(claimed)).first;
    }
    return found->second;
}

// Each order whose web payment is now confirmed moves into its user's used set; erase returns the
// next iterator so the walk continues, and unconfirmed orders wait for a later call.
void DemoCoupons::settlePaidOrders() {
    for (auto order = m_waiting.begin(); order != m_waiting.end();) {
        if (m_server.webPaymentConfirmed(order->first)) {
            m_used[order->second.first].insert(order->second.second);
            order = m_waiting.erase(order);
        } else {
            ++order;
        }
    }
}

// The text must equal "1" to "6" exactly, so "01" gives 0; a matched cid comes back only if
// claimed and not yet used.
int DemoCoupons::usableCid(const std::string& user, const std::string& cid) {
    for (int candidate = 1; candidate <= kCoupons; ++candidate) {
        if (cid == std::to_string(candidate)) {
            return claimedBy(user).count(candidate) && !m_used[user].count(candidate) ? candidate : 0;
        }
    }
    return 0;
}

// Takes the lock itself, so callers must not hold it; results follow the claimed set's ascending
// cid order.
std::vector<DemoCoupons::Coupon> DemoCoupons::usableOf(const std::string& user) {
    std::lock_guard lock(m_mutex);
    settlePaidOrders();
    std::vector<Coupon> usable;
    const std::set<int>& used = m_used[user];
    for (int cid : claimedBy(user)) {
        if (!used.count(cid)) {
            usable.push_back(coupons()[cid - 1]);
        }
    }
    return usable;
}

bool DemoCoupons::use(const std::string& user, const std::string& cid) {
    std::lock_guard lock(m_mutex);
    settlePaidOrders();
    const int found = usableCid(user, cid);
    if (found) {
        m_used[user].insert(found);
    }
    return found != 0;
}

// Only records order -> (user, cid); the coupon stays usable until settlePaidOrders finds the
// order confirmed, and a repeated order replaces its entry.
bool DemoCoupons::useWhenPaid(const std::string& user, const std::string& cid, const std::string& order) {
    std::lock_guard lock(m_mutex);
    settlePaidOrders();
    const int found = usableCid(user, cid);
    if (found) {
        m_waiting[order] = {user, found};
    }
    return found != 0;
}

// "username": every coupon of the game, "is_get" telling the claimed ones.
DemoCoupons::Reply DemoCoupons::list(const Received& request) {
    const std::string user = request.parameters["username"].string();
    if (user.empty()) {
        return valueReply(couponsFailure("请先登录"));
    }
    std::lock_guard lock(m_mutex);
    const std::set<int>& claimed = claimedBy(user);
    Value rows = Value::array({});
    // All six coupons are listed whatever the account claimed; is_get is the text "1" or "0".
    for (const Coupon& coupon : coupons()) {
        Value row = couponRow(coupon.cid, coupon);
        row.set("is_get", claimed.count(coupon.cid) ? "1" : "0");
        rows.append(std::move(row));
    }
    return valueReply(Value::dictionary({{"a", 1}, {"b", "ok"}, {"c", Value::dictionary({{"data", rows}})}}));
}

// "username" and "cid".
DemoCoupons::Reply DemoCoupons::claimOne(const Received& request) {
    const std::string user = request.parameters["username"].string();
    const std::string cidText = request.parameters["cid"].description();
    if (user.empty()) {
        return valueReply(couponsFailure("请先登录"));
    }
    int cid = 0;
    // Unmatched text leaves cid 0, refused as an unknown coupon.
    for (int candidate = 1; candidate <= kCoupons; ++candidate) {
        if (cidText == std::to_string(candidate)) {
            cid = candidate;
        }
    }
    if (cid == 0) {
        return valueReply(couponsFailure("抵扣券不存在"));
    }
    std::lock_guard lock(m_mutex);
    // insert reports false for a coupon already claimed, which is refused.
    if (!claimedBy(user).insert(cid).second) {
        return valueReply(couponsFailure("已经领取过了"));
    }
    return valueReply(Value::dictionary({{"a", 1}, {"b", "领取成功"}}));
}

// "username": claims every coupon still open.
DemoCoupons::Reply DemoCoupons::claimAll(const Received& request) {
    const std::string user = request.parameters["username"].string();
    if (user.empty()) {
        return valueReply(couponsFailure("请先登录"));
    }
    std::lock_guard lock(m_mutex);
    std::set<int>& claimed = claimedBy(user);
    // With all six claimed nothing is left; otherwise every cid is inserted, and success is
    // reported even when only some were new.
    if (claimed.size() == static_cast<std::size_t>(kCoupons)) {
        return valueReply(couponsFailure("暂无可领取的抵扣券"));
    }
    for (int cid = 1; cid <= kCoupons; ++cid) {
        claimed.insert(cid);
    }
    return valueReply(Value::dictionary({{"a", 1}, {"b", "领取成功"}}));
}

// "username", "status" and "pagecode". Usable: exactly what the payment centre offers; used: the
// account's used coupons, then seven older ones; no longer usable: six expired ones, so those two
// statuses have two pages.
DemoCoupons::Reply DemoCoupons::mine(const Received& request) {
    const std::string user = request.parameters["username"].string();
    const std::string status = request.parameters["status"].description();
    if (user.empty()) {
        return valueReply(couponsFailure("请先登录"));
    }
    Value rows = Value::array({});
    int older = 0;
    // usableOf locks on its own, so this branch runs unlocked; the used branch locks and settles
    // orders before reading.
    if (status == "1") {
        for (const Coupon& coupon : usableOf(user)) {
            rows.append(couponRow(coupon.cid, coupon));
        }
    } else if (status == "2") {
        std::lock_guard lock(m_mutex);
        settlePaidOrders();
        for (int cid : m_used[user]) {
            rows.append(couponRow(cid, coupons()[cid - 1]));
        }
        // With two used coupons the list has 2 + 7 = 9 rows: pages of 5 and 4.
        older = 7;
    } else if (status == "0") {
        older = 6;
    } else {
        return valueReply(couponsFailure("参数错误"));
    }
    for (int i = 0; i < older; ++i) {
        // Made-up rows take cids from 100 and cycle through the table's amounts; only expired ones
        // carry kExpiredEnd.
        rows.append(couponRow(100 + i, coupons()[i % kCoupons], status == "0" ? kExpiredEnd : kEndTime));
    }
    return valueReply(listPage(rows, request.parameters["pagecode"], kPerPage));
}

}  // namespace tavix::demo
