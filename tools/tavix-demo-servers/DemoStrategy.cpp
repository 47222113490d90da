/*
 * Scripts the platform server's strategy paths. These are a paged guide list whose entries link to
 * generated HTML pages and gradient PNGs, paged reviews and replies, posting, and liking. Reviews
 * and replies live in one vector. A reply's replyTo holds the id of its review, and a review's
 * replyTo is 0. Likes are a set of (user, comment id) pairs, so each user likes each comment at
 * most once, and each like also raises the comment's "good" count. m_mutex guards the comments and
 * likes in each handler that touches them. The guide handlers read only constants and the server's
 * origin, so they do not lock it.
 */
#include "tools/tavix-demo-servers/DemoStrategy.h"

#include <cairo.h>

#include <algorithm>
#include <ctime>

#include "oskit/text/TextLayout.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "tools/tavix-demo-servers/DemoDates.h"
#include "tools/tavix-demo-servers/DemoPictures.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::valueReply;

// Six guides at four per page make two pages.
constexpr int kGuidesPerPage = 4;
constexpr int kCommentsPerPage = 5;
// Longer texts are refused, as the platform refuses them.
constexpr std::size_t kMaxCommentUnits = 300;

struct Guide {
    const char* title;
    const char* date;
    const char* body;
    // The colour the guide's picture starts from, each channel in 0..1.
    double r, g, b;
};

constexpr Guide kGuides[] = {
    {"新手入门：前三天成长路线", "2026-12-12", "第一天完成主线到十级，第二天开启公会，第三天挑战精英副本。",
     0.38, 0.21, 0.91},
    {"职业选择：四大职业优劣一览", "2026-12-10", "战士坚韧，法师爆发，游侠灵活，牧师续航，按喜好选择即可。",
     0.29, 0.53, 0.99},
    {"副本攻略：熔岩洞穴三星通关", "2026-12-08", "先清小怪再打首领，首领半血时注意躲避地面火圈。", 0.9, 0.4,
     0.2},
    {"装备强化：材料从哪里来", "2026-12-05", "强化石来自日常副本，精炼石在商店每周限购。", 0.2, 0.65, 0.45},
    {"公会战：阵容与站位技巧", "2026-12-01", "前排两名战士，后排法师集火，牧师跟随主坦。", 0.75, 0.2, 0.45},
    {"宠物养成：最值得培养的五只", "2026-11-28", "火狐、冰熊、雷鹰、岩龟和风狼，各有所长。", 0.95, 0.65,
     0.14},
};

// The reviews and replies the demo starts with: author, text, time, likes, level, badges, and the
// review a reply answers (its index + 1; 0 for a review).
struct Seed {
    const char* author;
    const char* content;
    const char* time;
    int good;
    int level;
    bool vip;
    bool title;
    int replyTo;
};

constexpr Seed kSeeds[] = {
    {"星河旅人", "画面精致，剧情也很用心，新手引导清楚，推荐给喜欢角色扮演的朋友！😀", "2026-12-12 21:08", 128,
     2, true, true, 0},
    {"小狐狸", "副本难度适中，组队打起来很有意思。希望多出一些休闲玩法。", "2026-12-12 18:30", 56, 1, false,
     true, 0},
    {"夜行者", "每日任务有点多，不过奖励还算丰厚。", "2026-12-11 09:15", 7, 0, true, false, 0},
    {"团子", "宠物好可爱🐱", "2026-12-10 22:40", 33, 0, false, false, 0},
    {"老玩家", "从公测玩到现在，平衡性越来越好了，职业之间都有自己的位置，公会战也更有策略性。为策划点赞！",
     "2026-12-09 12:00", 88, 1, true, false, 0},
    {"路过的风", "", "2026-12-08 08:08", 2, 0, false, false, 0},
    {"阿青", "登录奖励很大方，氪金压力不大。", "2026-12-07 16:20", 19, 0, false, true, 0},
    {"小狐狸", "同意，画面真的很好看。", "2026-12-12 21:30", 0, 0, false, true, 1},
    {"夜行者", "剧情第三章有点长。", "2026-12-12 22:01", 0, 0, true, false, 1},
};

// Index 0 maps to "/demo/guide1". The PNG uses the same path plus ".png".
std::string guidePath(std::size_t index) {
    return "/demo/guide" + std::to_string(index + 1);
}

std::string guidePage(const Guide& guide) {
    return std::string(
               "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
               "content=\"width=device-width\"><title>") +
           guide.title +
           "</title><style>body{font:16px/1.6 sans-serif;margin:16px;color:#333}h2{color:#6137E7}</style>"
           "</head><body><h2>" +
           guide.title + "</h2><p style=\"color:#999\">发布时间：" + guide.date + "</p><p>" + guide.body +
           "</p></body></html>";
}

constexpr const char* kRulesPage = R"html(<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width"><title>评论规则</title>
<style>body{font:16px/1.6 sans-serif;margin:16px;color:#333}h2{color:#6137E7}</style></head>
<body><h2>评论规则</h2><p>1. 发表与游戏相关的真实体验，优质评论可获得金币奖励。</p>
<p>2. 禁止广告、辱骂和无意义的内容，违者删除评论。</p><p>3. 每条评论每位玩家只能点赞一次。</p></body></html>
)html";

}  // namespace

// The seeds are copied in order, each taking the next id.
DemoStrategy::DemoStrategy(test::FakePlatformServer& server) : m_server(server) {
    for (const Seed& seed : kSeeds) {
        m_comments.push_back({m_nextId++, seed.author, seed.content, seed.time, seed.good, seed.level,
                              seed.vip, seed.title, seed.replyTo});
    }
    // demo01 has liked the most popular review already.
    m_likes.insert({"demo01", 1});
    server.replyWith(DVPath::kGuides, [this](const Received& request) { return guides(request); });
    server.replyWith(DVPath::kComments, [this](const Received& request) { return reviews(request); });
    server.replyWith(DVPath::kCommentReplies, [this](const Received& request) { return replies(request); });
    server.replyWith(DVPath::kPostComment, [this](const Received& request) { return commit(request); });
    server.replyWith(DVPath::kLikeComment, [this](const Received& request) { return like(request); });
    servePages();
}

// Registers the rules page under the server's base path. For each guide, it registers an HTML page
// and a 351×185 PNG at the guide's path.
void DemoStrategy::servePages() {
    const std::string base = test::FakePlatformServer::kBasePath;
    m_server.page(base + "Agreement/yz", kRulesPage);
    for (std::size_t i = 0; i < std::size(kGuides); ++i) {
        const Guide& guide = kGuides[i];
        m_server.page(guidePath(i), guidePage(guide));
        m_server.resource(guidePath(i) + ".png",
                          DemoPictures::drawPng(
                              351, 185,
                              [&](cairo_t* cairo) {
                                  // The gradient runs corner to corner and ends at half of each
                                  // channel, so the bottom right is a darker shade of the same
                                  // colour.
                                  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 351, 185);
                                  cairo_pattern_add_color_stop_rgb(gradient, 0, guide.r, guide.g, guide.b);
                                  cairo_pattern_add_color_stop_rgb(gradient, 1, guide.r * 0.5, guide.g * 0.5,
                                                                   guide.b * 0.5);
                                  cairo_set_source(cairo, gradient);
                                  cairo_paint(cairo);
                                  // Destroying the pattern here is safe because cairo_set_source
                                  // keeps its own reference.
                                  cairo_pattern_destroy(gradient);
                                  // Both lines are centred at x 175, the middle of the 351-pixel
                                  // width.
                                  DemoPictures::centredText(cairo, "攻略", 175, 80, 40);
                                  DemoPictures::centredText(cairo, guide.date, 175, 125, 14);
                              }),
                          "image/png");
    }
}

// "pagecode": pages of four articles.
DemoStrategy::Reply DemoStrategy::guides(const Received& request) const {
    // Pages are rounded up: the six guides make 2 pages, of 4 and then 2.
    const int total = static_cast<int>((std::size(kGuides) + kGuidesPerPage - 1) / kGuidesPerPage);
    // A missing or zero "pagecode" becomes 1, and anything past the end becomes the last page.
    const int page = std::clamp(static_cast<int>(request.parameters["pagecode"].intValue()), 1, total);
    Value lists = Value::array({});
    // Page 2 lists indexes 4 and 5; the bound at the end of the array stops it early.
    for (std::size_t i = static_cast<std::size_t>((page - 1) * kGuidesPerPage);
         i < std::size(kGuides) && i < static_cast<std::size_t>(page * kGuidesPerPage); ++i) {
        lists.append(Value::dictionary({{"post_title", kGuides[i].title},
                                        {"post_date", kGuides[i].date},
                                        {"pic1", m_server.origin() + guidePath(i) + ".png"},
                                        {"openurl", m_server.origin() + guidePath(i)}}));
    }
    return valueReply(Value::dictionary({{"lists", lists}, {"now_page", page}, {"total_page", total}}));
}

// This is a linear scan, run for each listed comment while the caller holds the lock.
std::int64_t DemoStrategy::replyCount(std::int64_t id) const {
    return std::count_if(m_comments.begin(), m_comments.end(),
                         [&](const Comment& c) { return c.replyTo == id; });
}

Value DemoStrategy::commentValue(const Comment& comment, const std::string& user) const {
    // "isgood" belongs to the requesting user. An empty username never matches, because like()
    // refuses empty users.
    const bool liked = m_likes.count({user, comment.id}) > 0;
    return Value::dictionary(
        {{"id", comment.id},
         {"full_name", comment.author},
         {"content", comment.content},
         {"createtime", comment.time},
         {"plpic", ""},
         {"avatar", m_server.origin() + "/demo/avatar.png"},
         {"number_reply", replyCount(comment.id)},
         {"good", comment.good},
         {"isgood", liked ? 1 : 0},
         {"level", comment.level},
         {"goldcoin", comment.level == 2   ? 50
                      : comment.level == 1 ? 20
                                           : 0},
         {"vippic", comment.vip ? m_server.origin() + "/demo/vip.png" : std::string()},
         {"paypic", comment.title ? Value::dictionary({{"pic", m_server.origin() + "/demo/title.png"}})
                                  : Value::array({})}});
}

Value DemoStrategy::commentPage(std::vector<const Comment*> rows, const Received& request) const {
    // There is always at least one page. For example, 7 reviews make 2 pages, and no rows make 1
    // page with an empty list.
    const int total =
        std::max<int>(1, static_cast<int>((rows.size() + kCommentsPerPage - 1) / kCommentsPerPage));
    const int page = std::clamp(static_cast<int>(request.parameters["pagecode"].intValue()), 1, total);
    const std::string user = request.parameters["username"].description();
    Value lists = Value::array({});
    for (std::size_t i = static_cast<std::size_t>((page - 1) * kCommentsPerPage);
         i < rows.size() && i < static_cast<std::size_t>(page * kCommentsPerPage); ++i) {
        lists.append(commentValue(*rows[i], user));
    }
    return Value::dictionary(
        {{"a", 1},
         {"b", "ok"},
         {"c", Value::dictionary({{"lists", lists}, {"now_page", page}, {"total_page", total}})}});
}

// "px" 1: most liked first; 0: newest first.
DemoStrategy::Reply DemoStrategy::reviews(const Received& request) {
    std::lock_guard lock(m_mutex);
    std::vector<const Comment*> rows;
    for (const Comment& comment : m_comments) {
        if (comment.replyTo == 0) {
            rows.push_back(&comment);
        }
    }
    const bool byLikes = request.parameters["px"].intValue() == 1;
    // Times are compared as text. In the seeds' year-first, fixed-width form, text order is time
    // order. stable_sort keeps ties, such as equal likes, in insertion order.
    std::stable_sort(rows.begin(), rows.end(), [byLikes](const Comment* a, const Comment* b) {
        return byLikes ? a->good > b->good : a->time > b->time;
    });
    return valueReply(commentPage(std::move(rows), request));
}

// The replies to "comments_id", oldest first.
DemoStrategy::Reply DemoStrategy::replies(const Received& request) {
    std::lock_guard lock(m_mutex);
    const std::int64_t id = request.parameters["comments_id"].intValue();
    std::vector<const Comment*> rows;
    for (const Comment& comment : m_comments) {
        // An id of zero or below lists nothing but still returns a page.
        if (id > 0 && comment.replyTo == id) {
            rows.push_back(&comment);
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Comment* a, const Comment* b) { return a->time < b->time; });
    return valueReply(commentPage(std::move(rows), request));
}

// A review, or with "pid" a reply to that review.
DemoStrategy::Reply DemoStrategy::commit(const Received& request) {
    const std::string content = request.parameters["content"].description();
    const std::string user = request.parameters["username"].description();
    // Both checks run before the lock, since they read only the request.
    if (content.empty()) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "评论内容不能为空"}}));
    }
    if (oskit::text::utf16Length(content) > kMaxCommentUnits) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "评论内容不能超过300字"}}));
    }
    std::lock_guard lock(m_mutex);
    const std::int64_t pid = request.parameters["pid"].intValue();
    // "pid" must name a review, not a reply, so replies cannot be nested.
    if (pid > 0 && std::none_of(m_comments.begin(), m_comments.end(),
                                [&](const Comment& c) { return c.id == pid && c.replyTo == 0; })) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "评论不存在"}}));
    }
    // A new comment starts with no likes, level 0 and no title badge. It gets the VIP mark only
    // for that one username. A "pid" of zero or below files it as a review.
    m_comments.push_back({m_nextId++, user, content, demoTimeText(std::time(nullptr)), 0, 0, user == "demo01",
                          false, std::max<std::int64_t>(pid, 0)});
    return valueReply(Value::dictionary({{"a", 1}, {"b", pid > 0 ? "回复成功" : "评论成功"}}));
}

DemoStrategy::Reply DemoStrategy::like(const Received& request) {
    const std::string user = request.parameters["username"].description();
    const std::int64_t id = request.parameters["comments_id"].intValue();
    std::lock_guard lock(m_mutex);
    auto found =
        std::find_if(m_comments.begin(), m_comments.end(), [&](const Comment& c) { return c.id == id; });
    // An unknown id and an empty username get the same answer.
    if (found == m_comments.end() || user.empty()) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "评论不存在"}}));
    }
    // A repeated pair fails to insert, so the second like is refused and "good" is left unchanged.
    if (!m_likes.insert({user, id}).second) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "您已经点过赞了"}}));
    }
    ++found->good;
    return valueReply(Value::dictionary({{"a", 1}, {"b", "点赞成功"}}));
}

}  // namespace tavix::demo
