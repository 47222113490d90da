/*
 * Serves a demo welfare centre from a fake platform server. The constructor registers three
 * request handlers, one HTML page and one PNG banner per post, and those banners and pages are
 * also linked from each activity row. Gift-card claims are kept in m_claimed as (account, card id)
 * pairs. The cards and receive handlers share that set under m_mutex, so a claim made through
 * receive shows up as claimed in the next cards listing.
 */
#include "tools/tavix-demo-servers/DemoActivities.h"

#include <algorithm>
#include <cstdint>
#include <random>

#include "platform_sdk/core/DVEndpoints.h"
#include "tools/tavix-demo-servers/DemoDates.h"
#include "tools/tavix-demo-servers/DemoPictures.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::valueReply;

// One activity post, fixed at compile time; index i of kPosts gives the banner, page and row for
// post i.
struct ListedActivity {
    const char* flag;
    const char* colour;  // the tag's colour, and the banner's
    const char* title;
    int daysOld;  // posted this many days before the servers started
};
// Sized by DemoActivities::kActivities, so the array and the loops bounded by it cannot disagree.
constexpr ListedActivity kPosts[DemoActivities::kActivities] = {
    {"进行中", "#FF6A4D", "双旦狂欢：登录七天送限定时装", 0},
    {"充值", "#6137E7", "累计充值返利，最高返15%平台币", 2},
    {"新服", "#2DB84C", "双线15服开启，冲级赢大奖", 4},
    {"公告", "#4988FD", "公会战赛季开启公告", 6},
    {"福利", "#F5A623", "每日签到领取体力与钻石", 8},
    {"已结束", "#999999", "十一月限时副本挑战", 25},
    {"已结束", "#999999", "周年庆回馈活动", 44},
};

// A gift card; `type` is matched against the request's "lx" value, and `id` is the number a client
// sends back as "cardid".
struct Card {
    int id;
    int type;
    const char* name;
    const char* excerpt;
    const char* context;
};
constexpr Card kCards[] = {
    {1, 1, "新手礼包", "金币×5000、体力药水×5、初级宝石×10", "进入游戏-设置-兑换码，输入礼包码领取"},
    {2, 1, "每日登录礼包", "钻石×50、经验药水×3", "进入游戏-设置-兑换码，输入礼包码领取"},
    {3, 2, "盒子独家礼包", "限定头像框×1、钻石×200", "进入游戏-福利-礼包兑换，输入礼包码领取"},
    {4, 2, "公会专属礼包", "公会贡献×500、高级宝石×5", "进入游戏-公会-礼包，输入礼包码领取"},
    {5, 3, "VIP3专享礼包", "限定时装×1、钻石×500、金币×20000", "联系客服或在游戏内兑换码处输入"},
};

std::string bannerPath(int index) {
    return "/demo/activity" + std::to_string(index) + ".png";
}

std::string activitiesPagePath(int index) {
    return std::string(test::FakePlatformServer::kBasePath) + "Sdkdetail/activity/" + std::to_string(index);
}

// The error shape of every handler: "a" is 0 and "b" carries the message, while a successful claim
// sends "a" as 1 plus the code in "c".
Value failure(const char* message) {
    return Value::dictionary({{"a", 0}, {"b", message}});
}

}  // namespace

DemoActivities::DemoActivities(test::FakePlatformServer& server)
    : m_server(server), m_start(std::time(nullptr)) {
    m_server.replyWith(DVPath::kActivities, [this](const Received& request) { return activities(request); });
    m_server.replyWith(DVPath::kGiftCards, [this](const Received& request) { return cards(request); });
    m_server.replyWith(DVPath::kReceiveGiftCard,
                       [this](const Received& request) { return receive(request); });
    // Each page embeds its post's title twice, its colour and its date, so the page shows the same
    // date the list row gives.
    for (int i = 0; i < kActivities; ++i) {
        m_server.page(activitiesPagePath(i),
                      std::string(R"html(<!doctype html><html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width"><style>body{font:16px/1.6 sans-serif;margin:16px;color:#333}
h2{font-size:18px}</style><title>)html") +
                          kPosts[i].title + "</title></head><body><h2 style=\"color:" + kPosts[i].colour +
                          "\">" + kPosts[i].title + "</h2><p>发布时间：" + dateOf(i) +
                          "</p><p>活动期间登录游戏即可参与，奖励将通过游戏内邮件发放。</p></body></html>");
    }
    servePictures();
}

std::string DemoActivities::dateOf(int index) const {
    return demoTimeText(m_start - kPosts[index].daysOld * kDemoDay, "%Y-%m-%d");
}

void DemoActivities::servePictures() {
    for (int i = 0; i < kActivities; ++i) {
        const char* colour = kPosts[i].colour;
        m_server.resource(
            bannerPath(i),
            DemoPictures::drawPng(
                320, 134,
                [colour, i](cairo_t* cairo) {
                    cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 320, 134);
                    // Skips the leading '#' and parses the rest as hex; for "#999999", r, g and b
                    // are each 0x99/255 = 0.6.
                    const auto rgb = static_cast<std::uint32_t>(std::stoul(colour + 1, nullptr, 16));
                    const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0,
                                 b = (rgb & 0xFF) / 255.0;
                    // Paler than the post's tag, which sits on it in the tag's colour.
                    cairo_pattern_add_color_stop_rgb(fade, 0, r * 0.45 + 0.55, g * 0.45 + 0.55,
                                                     b * 0.45 + 0.55);
                    cairo_pattern_add_color_stop_rgb(fade, 1, r * 0.2 + 0.8, g * 0.2 + 0.8, b * 0.2 + 0.8);
                    cairo_set_source(cairo, fade);
                    cairo_paint(cairo);
                    cairo_pattern_destroy(fade);
                    // A few stars across the banner, placed by the post's number.
                    cairo_set_source_rgba(cairo, 1, 1, 1, 0.5);
                    for (int s = 0; s < 6; ++s) {
                        // The positions stay inside the 320x134 banner; for s = 0 and post 0 the
                        // star sits at (30, 20). Radii cycle 4, 7, 10, and 6.2832 is roughly a
                        // full turn.
                        cairo_arc(cairo, 30 + ((s * 53 + i * 29) % 280), 20 + ((s * 37 + i * 17) % 100),
                                  4 + s % 3 * 3, 0, 6.2832);
                        cairo_fill(cairo);
                    }
                }),
            "image/png");
    }
}

std::string DemoActivities::codeOf(const std::string& user, int id) {
    // Ten letters and digits fixed by the account and the card.
    std::uint32_t seed = 2166136261u;
    for (char c : user + "#" + std::to_string(id)) {
        seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    std::mt19937 draw(seed);
    // 32 symbols, without I, O, 0 or 1, so draw() % 32 picks each one with equal chance from the
    // 32-bit output.
    const char* alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string code;
    for (int i = 0; i < 10; ++i) {
        code += alphabet[draw() % 32];
    }
    return code;
}

// "pagecode": kPerPage posts a page.
DemoActivities::Reply DemoActivities::activities(const Received& request) {
    // Rounds up: (7 + 4 - 1) / 4 = 2 pages.
    const int pages = (kActivities + kPerPage - 1) / kPerPage;
    // A missing, zero or too large "pagecode" is clamped, so 0 gives page 1 and 5 gives page 2,
    // and every reply holds at least one post.
    const int page = std::clamp(static_cast<int>(request.parameters["pagecode"].intValue()), 1, pages);
    const std::string origin = m_server.origin();
    Value lists = Value::array({});
    // Page 2 covers indices 4 to 6, because min(7, 8) stops the loop at the last post.
    for (int i = (page - 1) * kPerPage; i < std::min(kActivities, page * kPerPage); ++i) {
        lists.append(Value::dictionary({{"flag", kPosts[i].flag},
                                        {"flag_color", kPosts[i].colour},
                                        {"post_title", kPosts[i].title},
                                        {"post_date", dateOf(i)},
                                        {"pic1", origin + bannerPath(i)},
                                        {"openurl", origin + activitiesPagePath(i)}}));
    }
    return valueReply(Value::dictionary({{"lists", lists}, {"now_page", page}, {"total_page", pages}}));
}

// "username" and "lx": the cards of that type, each with this account's claim.
DemoActivities::Reply DemoActivities::cards(const Received& request) {
    const std::string user = request.parameters["username"].description();
    const auto type = request.parameters["lx"].intValue();
    // Checked before the lock is taken; a type outside 1 to 3 gets the error object instead of a
    // list.
    if (user.empty() || type < 1 || type > 3) {
        return valueReply(failure("参数错误"));
    }
    std::lock_guard lock(m_mutex);
    Value list = Value::array({});
    for (const Card& card : kCards) {
        if (card.type != type) {
            continue;
        }
        // A claimed row carries the code and where to redeem it, and an unclaimed row carries the
        // end date and the contents instead.
        const bool claimed = m_claimed.count({user, card.id}) > 0;
        Value row = Value::dictionary({{"id", card.id}, {"name", card.name}, {"status", claimed}});
        if (claimed) {
            row.set("code", codeOf(user, card.id));
            row.set("card_context", card.context);
        } else {
            row.set("end_time", "2027-01-31");
            row.set("excerpt", card.excerpt);
        }
        list.append(std::move(row));
    }
    return valueReply(list);
}

// "cardid" and "username": the first claim gives the code, the next ones are refused.
DemoActivities::Reply DemoActivities::receive(const Received& request) {
    const std::string user = request.parameters["username"].description();
    const std::string cardText = request.parameters["cardid"].description();
    const Card* found = nullptr;
    // Compares text with text, so a "cardid" sent as a number or as a string both match; ids are
    // unique, so at most one card is found.
    for (const Card& card : kCards) {
        if (cardText == std::to_string(card.id)) {
            found = &card;
        }
    }
    if (user.empty() || !found) {
        return valueReply(failure("礼包不存在"));
    }
    std::lock_guard lock(m_mutex);
    // insert reports false when the pair is already there, which turns a second claim by the same
    // account into a refusal, while other accounts can still claim the same card.
    if (!m_claimed.insert({user, found->id}).second) {
        return valueReply(failure("您已领取过该礼包"));
    }
    return valueReply(Value::dictionary({{"a", 1}, {"b", "领取成功"}, {"c", codeOf(user, found->id)}}));
}

}  // namespace tavix::demo
