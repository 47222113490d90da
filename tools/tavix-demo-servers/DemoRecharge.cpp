/*
 * Scripts the operator server's six paths for a recharge activity: an item list, a tap report, two
 * reward-tier lists (by online minutes and by recharge total), and claims of one tier or of every
 * tier up to a value. All handlers share one chance count and the two sets of claimed tier values,
 * and each locks m_mutex first. A claim adds one chance per newly claimed tier. A report spends
 * one chance, and the count never goes below zero. A tier list marks a tier as claimed when its
 * value is in the set, as claimable when it is within reach, and otherwise as not earned.
 */
#include "tools/tavix-demo-servers/DemoRecharge.h"

#include <iterator>
#include <string>
#include <utility>

namespace tavix::demo {

namespace {

using oskit::Value;
using test::FakeOperatorServer;
using test::valueReply;

constexpr const char* kItems = "/v1/game/infinitepayactivity";
constexpr const char* kReport = "/v1/game/useinfinitepayactivityclick";
constexpr const char* kOnline = "/v1/game/infinitepayactivityonlinetime";
constexpr const char* kRecharge = "/v1/game/infinitepayactivitycumulativeamount";
constexpr const char* kClaim = "/v1/game/addinfinitepayactivityclick";
constexpr const char* kClaimAll = "/v1/game/addallinfinitepayactivityclick";

// The recharge total the demo account has reached, in whole yuan.
constexpr int kSumAmount = 168;
// Minutes of online time. The request's "online_time" decides which of these tiers are within
// reach.
constexpr int kOnlineTiers[] = {5, 30, 60, 120};
// Yuan of recharge, always measured against kSumAmount. With 168, the tiers 6, 68 and 128 are
// within reach and 328 is not.
constexpr int kRechargeTiers[] = {6, 68, 128, 328};

// These numbers are sent as each tier's "click" field.
enum TierState { kClaimable = 0, kClaimed = 1, kNotEarned = 2 };

Value rechargeSuccess(Value data) {
    return FakeOperatorServer::envelope(1, "success", std::move(data));
}

}  // namespace

// The server keeps lambdas that capture `this`, so this object must stay alive while the server
// can still call them.
DemoRecharge::DemoRecharge(test::FakeOperatorServer& server, std::function<bool()> chestHoldsGift)
    : m_chestHoldsGift(std::move(chestHoldsGift)) {
    server.replyWith(kItems, [this](const Received& r) { return items(r); });
    server.replyWith(kReport, [this](const Received& r) { return report(r); });
    server.replyWith(kOnline, [this](const Received& r) { return tiers(true, r); });
    server.replyWith(kRecharge, [this](const Received& r) { return tiers(false, r); });
    server.replyWith(kClaim, [this](const Received& r) { return claim(false, r); });
    server.replyWith(kClaimAll, [this](const Received& r) { return claim(true, r); });
}

DemoRecharge::Reply DemoRecharge::items(const Received&) {
    std::lock_guard lock(m_mutex);
    Value list{oskit::ValueArray()};
    // The ids run 501 to 504, and only the first item is sent with "click" 1.
    const int prices[] = {6, 30, 68, 128};
    for (int i = 0; i < 4; ++i) {
        list.append(Value::dictionary({{"id", 501 + i}, {"price", prices[i]}, {"click", i == 0 ? 1 : 0}, {"num", 1}}));
    }
    // The callback is asked on every request, while the lock is held.
    return valueReply(rechargeSuccess(Value::dictionary({{"activity_id", kActivityId},
                                                 {"hasgift", m_chestHoldsGift() ? 1 : 0},
                                                 {"show", list},
                                                 {"intro", "倒计时结束后5秒内连续点击，点得越多返得越多"},
                                                 {"click_num", m_chances}})));
}

DemoRecharge::Reply DemoRecharge::report(const Received& request) {
    std::lock_guard lock(m_mutex);
    // A body without a usable "click_num" gives the JSON layer's integer. Anything outside 0..1000
    // is refused with code 0, and the chances are left as they were.
    const int taps = request.bodyJson["click_num"].intValue();
    if (taps < 0 || taps > 1000) {
        return valueReply(FakeOperatorServer::envelope(0, "点击次数有误"));
    }
    // The report still answers when no chances are left; the count just stays at zero.
    m_chances = m_chances > 0 ? m_chances - 1 : 0;
    // Every tap is worth half a yuan on top of a base of six.
    const int cents = 600 + taps * 50;
    // The amount is formatted as yuan with two decimals from cents. For example, 3 taps give 750
    // cents, "7" + "." + "50", so "7.50". 0 taps give 600 cents, and the remainder 0 is padded to
    // "00", so "6.00". 1000 taps give "506.00".
    const std::string amount = std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") +
                               std::to_string(cents % 100);
    return valueReply(rechargeSuccess(Value::dictionary({{"display_goods_num", amount}})));
}

// This method takes no lock of its own; its only caller, tiers(), holds m_mutex.
Value DemoRecharge::tierList(bool online, int minutes) const {
    Value list{oskit::ValueArray()};
    const int* values = online ? kOnlineTiers : kRechargeTiers;
    const std::set<int>& claimed = online ? m_claimedOnline : m_claimedRecharge;
    // Online reach comes from the request's minutes, and recharge reach is the fixed total.
    const int reached = online ? minutes : kSumAmount;
    for (std::size_t i = 0; i < 4; ++i) {
        const int val = values[i];
        // A claimed tier stays claimed whatever the reach. For example, with 40 online minutes and
        // nothing claimed, 5 and 30 are claimable, and 60 and 120 are not earned.
        const int state = claimed.count(val) ? kClaimed : val <= reached ? kClaimable : kNotEarned;
        const std::string title = online ? "在线" + std::to_string(val) + "分钟 送1次机会"
                                         : "累充" + std::to_string(val) + "元 送1次机会";
        list.append(Value::dictionary(
            {{"title", title}, {"val", val}, {"click", state}, {"id", static_cast<int>(i) + 1}, {"num", 1}}));
    }
    return list;
}

DemoRecharge::Reply DemoRecharge::tiers(bool online, const Received& request) {
    std::lock_guard lock(m_mutex);
    // Read for both sides, but only the online list uses it.
    const int minutes = request.bodyJson["online_time"].intValue();
    if (online) {
        return valueReply(rechargeSuccess(Value::dictionary({{"online_time", tierList(true, minutes)}})));
    }
    return valueReply(rechargeSuccess(
        Value::dictionary({{"cumulative_amount", tierList(false, minutes)}, {"sum_amount", kSumAmount}})));
}

DemoRecharge::Reply DemoRecharge::claim(bool all, const Received& request) {
    std::lock_guard lock(m_mutex);
    const Value& body = request.bodyJson;
    // The mere presence of "online_time" picks the online side. Otherwise "cumulative_amount"
    // names the recharge value.
    const bool online = !body["online_time"].isAbsent();
    const int value = (online ? body["online_time"] : body["cumulative_amount"]).intValue();
    const int* values = online ? kOnlineTiers : kRechargeTiers;
    std::set<int>& claimed = online ? m_claimedOnline : m_claimedRecharge;
    // A single online claim uses an effectively unlimited reach, so any online tier named exactly
    // is given whatever the time. A claim-all on the online side is capped by the value sent, and
    // a recharge claim is capped by the total.
    const int reached = online ? (all ? value : 1 << 30) : kSumAmount;
    int given = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const int val = values[i];
        // A claim-all asks for every tier up to the value, and a single claim asks for an exact
        // match. For example, claim-all on recharge with 328 asks for all four tiers; 6, 68 and
        // 128 pass the 168 reach and 328 does not, so three are given if none was claimed.
        const bool asked = all ? val <= value : val == value;
        if (asked && val <= reached && !claimed.count(val)) {
            claimed.insert(val);
            ++given;
        }
    }
    // Nothing new (an unknown value, or tiers already claimed or out of reach) gives an error
    // envelope, and the chances are unchanged.
    if (given == 0) {
        return valueReply(FakeOperatorServer::envelope(0, "没有可领取的奖励"));
    }
    m_chances += given;
    return valueReply(rechargeSuccess(Value::dictionary({{"click_num", m_chances}})));
}

}  // namespace tavix::demo
