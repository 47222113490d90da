#include "tools/tavix-demo-servers/DemoTurntables.h"

#include <iterator>

#include "tools/tavix-demo-servers/DemoPictures.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::FakeOperatorServer;
using test::valueReply;

struct Prize {
    const char* name;
    const char* glyph;
    int count;
    const char* probability;
    double r, g, b;
};
constexpr Prize kPrizes[] = {
    {"钻石", "钻", 60, "5%", 0.20, 0.55, 0.95},      {"金币", "金", 8888, "30%", 0.93, 0.70, 0.13},
    {"体力药水", "体", 5, "20%", 0.30, 0.72, 0.35}, {"经验书", "经", 10, "15%", 0.58, 0.33, 0.85},
    {"强化石", "石", 20, "15%", 0.45, 0.50, 0.58},  {"宝箱钥匙", "钥", 1, "8%", 0.88, 0.36, 0.30},
    {"坐骑碎片", "骑", 3, "5%", 0.15, 0.60, 0.60},  {"传说称号", "称", 1, "2%", 0.85, 0.25, 0.55},
};
constexpr std::size_t kPrizeCount = std::size(kPrizes);
constexpr std::size_t kWinnersShown = 4;

std::string iconPath(std::size_t prize) {
    return "/demo/turntable/prize" + std::to_string(prize) + ".png";
}

Value success(Value data) {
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
    drawIcons();
}

void DemoTurntables::drawIcons() {
    for (std::size_t i = 0; i < kPrizeCount; ++i) {
        const Prize& p = kPrizes[i];
        m_pictures.resource(iconPath(i), DemoPictures::goodsIcon(40, 18, p.glyph, 17, p.r, p.g, p.b), "image/png");
    }
}

Value DemoTurntables::prizeList() const {
    Value list{oskit::ValueArray()};
    for (std::size_t i = 0; i < kPrizeCount; ++i) {
        list.append(Value::dictionary({{"goods_id", static_cast<long long>(9000 + i)},
                                       {"goods_name", kPrizes[i].name},
                                       {"icon", m_pictures.origin() + iconPath(i)},
                                       {"probability", kPrizes[i].probability}}));
    }
    return list;
}

// A won entry in both spellings the reward pop-ups read.
Value DemoTurntables::won(std::size_t prize, int count) const {
    const Prize& p = kPrizes[prize % kPrizeCount];
    return Value::dictionary({{"goods_id", static_cast<long long>(9000 + prize % kPrizeCount)},
                              {"goods_name", p.name},
                              {"goods_num", count},
                              {"goodsname", p.name},
                              {"goodsnum", count},
                              {"icon", m_pictures.origin() + iconPath(prize % kPrizeCount)}});
}

DemoTurntables::Reply DemoTurntables::info(Wheel& wheel, bool chest) {
    std::lock_guard lock(m_mutex);
    Value winners{oskit::ValueArray()};
    for (const std::string& title : wheel.winners) {
        winners.append(Value::dictionary({{"title", title}}));
    }
    Value data = Value::dictionary({{"activity_id", wheel.activity},
                                    {"turntable_num", std::to_string(wheel.left)},
                                    {"prop_list", prizeList()},
                                    {"win_list", winners}});
    if (chest) {
        data.set("current_target_num", kChestTarget);
        data.set("total_played_num", m_played);
    }
    return valueReply(success(std::move(data)));
}

DemoTurntables::Reply DemoTurntables::play(Wheel& wheel, const Received& request, bool chest) {
    const std::int32_t count = request.bodyJson["play_num"].intValue();
    std::lock_guard lock(m_mutex);
    if (request.bodyJson["activity_id"].intValue() != wheel.activity) {
        return valueReply(FakeOperatorServer::envelope(0, "活动不存在"));
    }
    if (count != 1 && count != 5) {
        return valueReply(FakeOperatorServer::envelope(0, "参数错误"));
    }
    if (count > wheel.left) {
        return valueReply(FakeOperatorServer::envelope(0, "抽奖次数不足"));
    }
    wheel.left -= count;
    if (chest) {
        m_played += count;
    }
    Value goods{oskit::ValueArray()};
    for (std::int32_t i = 0; i < count; ++i) {
        // Three steps a draw walks every prize.
        const std::size_t prize = (wheel.nextPrize += 3) % kPrizeCount;
        goods.append(won(prize, kPrizes[prize].count));
        wheel.winners.push_front(std::string("我 在") + wheel.prefix + "转盘抽中 " + kPrizes[prize].name);
    }
    while (wheel.winners.size() > kWinnersShown) {
        wheel.winners.pop_back();
    }
    return valueReply(success(Value::dictionary({{"goodslist", goods}})));
}

DemoTurntables::Reply DemoTurntables::claimChest() {
    std::lock_guard lock(m_mutex);
    if (m_played < kChestTarget) {
        return valueReply(FakeOperatorServer::envelope(0, "宝箱能量未满"));
    }
    m_played -= kChestTarget;
    return valueReply(success(Value::dictionary({{"goodslist", Value::array({won(0, 100), won(7, 1)})}})));
}

}  // namespace tavix::demo
