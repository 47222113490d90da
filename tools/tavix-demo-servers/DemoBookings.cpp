/*
 * Serves a demo list of bookable games from a fake platform server. Two paths answer with the same
 * rows: the full list, and an account's own bookings. Only accounts in the seeded set count as
 * having booked anything. The constructor also publishes one generated icon per game, and each row
 * links to that icon through the server's origin.
 */
#include "tools/tavix-demo-servers/DemoBookings.h"

#include <algorithm>
#include <vector>

#include "platform_sdk/core/DVEndpoints.h"
#include "tools/tavix-demo-servers/DemoListPage.h"
#include "tools/tavix-demo-servers/DemoPictures.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::valueReply;

struct Game {
    const char* name;
    const char* welfare;
    const char* size;
    int players;
    const char* discount;  // "" when the box app offers none
    std::vector<const char*> tags;
    double r, g, b;  // the icon's colour
};

// Built once on first use; a game's id is its position plus one, and iconPath, the rows and booked
// all rely on that.
const std::vector<Game>& games() {
    static const std::vector<Game> all = {
        {"星海远征", "角色扮演", "1.2G", 12850, "0.1折", {"上线送VIP8", "648元充值卡", "无限抽", "每日福利"}, 0.38, 0.21, 0.91},
        {"云端牧场", "模拟经营", "356M", 4302, "", {}, 0.18, 0.72, 0.49},
        {"剑影江湖", "武侠", "2.1G", 30771, "3折", {"首充返利"}, 0.86, 0.27, 0.24},
        {"萌宠大作战", "休闲", "98M", 905, "", {"送宠物", "签到领钻"}, 0.98, 0.62, 0.15},
        {"机甲纪元", "策略", "1.6G", 17640, "0.5折", {"送机甲", "千抽", "月卡"}, 0.2, 0.45, 0.85},
        {"花间物语", "恋爱养成", "680M", 6218, "", {"全语音", "送限定", "剧情福利", "周卡"}, 0.93, 0.4, 0.62},
        {"深渊猎手", "动作", "1.9G", 22013, "1折", {}, 0.25, 0.25, 0.3},
        {"三国志略", "策略", "1.1G", 40112, "", {"送名将"}, 0.62, 0.42, 0.22},
        {"像素探险", "冒险", "210M", 1520, "2折", {"独立游戏", "无内购"}, 0.1, 0.6, 0.7},
        {"极速狂飙", "竞速", "1.4G", 9876, "", {"送跑车", "赛季通行证", "排行奖励"}, 0.95, 0.3, 0.1},
        {"仙途问道", "修仙", "1.7G", 26540, "0.1折", {"GM权限", "送神兽", "满级", "无限元宝"}, 0.45, 0.3, 0.75},
        {"糖果消消乐", "消除", "80M", 58230, "", {}, 0.96, 0.45, 0.65},
    };
    return all;
}

std::string iconPath(int game) {
    return "/demo/games/" + std::to_string(game) + ".png";
}

std::string icon(const Game& game) {
    // A 60x60 rounded tile in the game's colour, with the first character centred at (30, 30).
    return DemoPictures::drawPng(60, 60, [&](cairo_t* cairo) {
        DemoPictures::roundedRect(cairo, 0, 0, 60, 60, 12);
        cairo_set_source_rgb(cairo, game.r, game.g, game.b);
        cairo_fill(cairo);
        // The name's first character (three bytes in UTF-8) on the tile.
        DemoPictures::centredText(cairo, std::string(game.name).substr(0, 3).c_str(), 30, 30, 28);
    });
}

}  // namespace

DemoBookings::DemoBookings(test::FakePlatformServer& server, std::set<std::string> seeded)
    : m_server(server), m_seeded(std::move(seeded)) {
    server.replyWith(DVPath::kBookings, [this](const Received& request) { return list(request, false); });
    server.replyWith(DVPath::kMyBookings, [this](const Received& request) { return list(request, true); });
    // Registers icons 1 to N in the same order as games(), so icon N belongs to row id N.
    for (std::size_t i = 0; i < games().size(); ++i) {
        server.resource(iconPath(static_cast<int>(i) + 1), icon(games()[i]), "image/png");
    }
}

// Every second game, from the second on.
bool DemoBookings::booked(const std::string& user, int game) const {
    // For instance, were kBookedGames 3, a seeded account would have booked games 2, 4 and 6,
    // while an account that was not seeded has booked none.
    return m_seeded.count(user) > 0 && game % 2 == 0 && game <= 2 * kBookedGames;
}

// "username" and "pagecode".
DemoBookings::Reply DemoBookings::list(const Received& request, bool mine) const {
    const Value& userValue = request.parameters["username"];
    // A username that is not a string reads as the empty name, which has booked nothing unless the
    // empty name is seeded.
    const std::string user = userValue.isString() ? userValue.string() : std::string();
    Value rows = Value::array({});
    for (int id = 1; id <= kGames; ++id) {
        // The "mine" list keeps only the booked games, but it builds the same rows, so both lists
        // agree on every field.
        if (mine && !booked(user, id)) {
            continue;
        }
        const Game& game = games()[static_cast<std::size_t>(id - 1)];
        Value tags = Value::array({});
        for (const char* tag : game.tags) {
            tags.append(Value(tag));
        }
        rows.append(Value::dictionary({{"id", id},
                                       {"pic1", m_server.origin() + iconPath(id)},
                                       {"welfare", game.welfare},
                                       {"booking", booked(user, id) ? "1" : "0"},
                                       {"box_discount", game.discount},
                                       {"downloadnum", game.players},
                                       {"gamesize", game.size},
                                       {"gamename", game.name},
                                       {"fuli", tags}}));
    }
    // Paging is left to listPage, which takes the raw "pagecode" value and kPerPage.
    return valueReply(listPage(rows, request.parameters["pagecode"], kPerPage));
}

}  // namespace tavix::demo
