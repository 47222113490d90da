/*
 * Scripts the operator server's two lucky-draw wheels and the super wheel's chest; every handler
 * takes m_mutex before it reads or changes a Wheel or m_played. Info replies list the fixed eight
 * prizes, whose icons are drawn through the platform server, along with the draws left and the
 * latest winners. Play spends draws, picks prizes by a fixed stride and pushes the new winners to
 * the front. claimChest pays out once m_played reaches kChestTarget. Nothing is random: the same
 * calls always give the same prizes.
 */
#include "tools/tavix-demo-servers/DemoTurntables.h"

#include <iterator>

#include "tools/tavix-demo-servers/DemoGoods.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::FakeOperatorServer;
using test::valueReply;

struct Prize {
    const char* name;
    int count;
    const char* probability;
};
// The probability strings are only shown to the player; play never uses them, and count is the
// amount each win pays.
constexpr Prize kPrizes[] = {
    {"钻石", 60, "5%"},     {"金币", 8888, "30%"},   {"体力药水", 5, "20%"}, {"经验书", 10, "15%"},
    {"强化石", 20, "15%"},  {"宝箱钥匙", 1, "8%"},   {"坐骑碎片", 3, "5%"},  {"传说称号", 1, "2%"},
};
constexpr std::size_t kPrizeCount = std::size(kPrizes);
constexpr std::size_t kWinnersShown = 4;

Value turntablesSuccess(Value data) {
    return FakeOperatorServer::envelope(1, "success", std::move(data));
}

}  // namespace

DemoTurntables::DemoTurntables(test::FakeOperatorServer& server, test::FakePlatformServer& pictures)
    : m_server(server), m_pictures(pictures) {
    m_welfare.winners = {"玩家阿青 抽中 钻石*60"};
    m_super.winners = {"玩家小林 抽中 传说称号*1", "玩家大熊 抽中 金币*8888"};
    m_server.replyWith(FakeOperatorServer::kWelfareTurntableActInfo,
                       [this](const Received&) { return info(m_welfare, false); });
    m_server.replyWith(FakeOperatorServer::kSuperTurntableActInfo,
                       [this](const Received&) { return info(m_super, true); });
    m_server.replyWith(FakeOperatorServer::kWelfareTurntablePlay,
                       [this](const Received& r) { return play(m_welfare, r, false); });
    m_server.replyWith(FakeOperatorServer::kSuperTurntablePlay,
                       [this](const Received& r) { return play(m_super, r, true); });
    m_server.replyWith(FakeOperatorServer::kReveiveSuperCumulativeReward,
                       [this](const Received&) { return claimChest(); });
}

Value DemoTurntables::prizeList() const {
    Value list{oskit::ValueArray()};
    for (std::size_t i = 0; i < kPrizeCount; ++i) {
        // goods_id is 9000 plus the prize's index, so ids run from 9000 to 9007; won() builds the
        // same id, so a win matches its entry in the list.
        list.append(Value::dictionary({{"goods_id", static_cast<long long>(9000 + i)},
                                       {"goods_name", kPrizes[i].name},
                                       {"icon", DemoGoods::iconUrl(m_pictures, kPrizes[i].name)},
                                       {"probability", kPrizes[i].probability}}));
    }
    return list;
}

// A won entry in both spellings the reward pop-ups read.
Value DemoTurntables::won(std::size_t prize, int count) const {
    // The index is taken modulo kPrizeCount, so any prize number maps into the table.
    const Prize& p = kPrizes[prize % kPrizeCount];
    return Value::dictionary({{"goods_id", static_cast<long long>(9000 + prize % kPrizeCount)},
                              {"goods_name", p.name},
                              {"goods_num", count},
                              {"goodsname", p.name},
                              {"goodsnum", count},
                              {"icon", DemoGoods::iconUrl(m_pictures, p.name)}});
}

DemoTurntables::Reply DemoTurntables::info(Wheel& wheel, bool chest) {
    std::lock_guard lock(m_mutex);
    Value winners{oskit::ValueArray()};
    for (const std::string& title : wheel.winners) {
        winners.append(Value::dictionary({{"title", title}}));
    }
    // turntable_num is sent as a string; only the super wheel adds the chest's target and
    // progress.
    Value data = Value::dictionary({{"activity_id", wheel.activity},
                                    {"turntable_num", std::to_string(wheel.left)},
                                    {"prop_list", prizeList()},
                                    {"win_list", winners}});
    if (chest) {
        data.set("current_target_num", kChestTarget);
        data.set("total_played_num", m_played);
    }
    return valueReply(turntablesSuccess(std::move(data)));
}

DemoTurntables::Reply DemoTurntables::play(Wheel& wheel, const Received& request, bool chest) {
    // Read before the lock, because the request is not shared state.
    const std::int32_t count = request.bodyJson["play_num"].intValue();
    std::lock_guard lock(m_mutex);
    if (request.bodyJson["activity_id"].intValue() != wheel.activity) {
        return valueReply(FakeOperatorServer::envelope(0, "活动不存在"));
    }
    // The checks run in order: wrong activity, then a count other than 1 or 5, then too few draws
    // left. A refused draw changes nothing.
    if (count != 1 && count != 5) {
        return valueReply(FakeOperatorServer::envelope(0, "参数错误"));
    }
    if (count > wheel.left) {
        return valueReply(FakeOperatorServer::envelope(0, "抽奖次数不足"));
    }
    wheel.left -= count;
    if (chest) {
        // Only super draws fill the chest: from the starting 27, one super draw brings it to 28
        // and a five-draw to 32.
        m_played += count;
    }
    Value goods{oskit::ValueArray()};
    for (std::int32_t i = 0; i < count; ++i) {
        // Three steps a draw walks every prize.
        const std::size_t prize = (wheel.nextPrize += 3) % kPrizeCount;
        goods.append(won(prize, kPrizes[prize].count));
        wheel.winners.push_front(std::string("我 在") + wheel.prefix + "转盘抽中 " + kPrizes[prize].name);
    }
    // New winners go to the front and the oldest are dropped, keeping kWinnersShown (4) lines; a
    // five-draw leaves only the last four of its own wins.
    while (wheel.winners.size() > kWinnersShown) {
        wheel.winners.pop_back();
    }
    return valueReply(turntablesSuccess(Value::dictionary({{"goodslist", goods}})));
}

DemoTurntables::Reply DemoTurntables::claimChest() {
    std::lock_guard lock(m_mutex);
    if (m_played < kChestTarget) {
        return valueReply(FakeOperatorServer::envelope(0, "宝箱能量未满"));
    }
    // Subtracting instead of zeroing keeps any excess, so 32 played leaves 2 after a claim. The
    // payout is the table's first and last prizes with counts 100 and 1, not their table counts.
    m_played -= kChestTarget;
    return valueReply(turntablesSuccess(Value::dictionary({{"goodslist", Value::array({won(0, 100), won(7, 1)})}})));
}

}  // namespace tavix::demo
