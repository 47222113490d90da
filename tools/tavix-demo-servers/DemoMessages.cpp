/*
 * Serves the platform's message list and per-account read marks, plus one HTML detail page per
 * message. The constructor hooks list and read onto the platform server's message paths and
 * renders each message's page up front. list, read and unreadOf share the per-account read sets
 * under m_mutex. readBy seeds an account on first sight, so only the first kUnread ids start
 * unread. Texts cycle through kTexts and times are computed from m_start, so list rows and detail
 * pages agree.
 */
#include "tools/tavix-demo-servers/DemoMessages.h"

#include <algorithm>

#include "platform_sdk/core/DVEndpoints.h"
#include "tools/tavix-demo-servers/DemoDates.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::valueReply;

struct Message {
    const char* title;
    const char* content;
};
// Messages take these texts by id in turn: with 14 messages and 5 texts, message 6 repeats the
// first text and message 14 the fourth.
constexpr Message kTexts[] = {
    {"双旦活动开启", "12月24日至1月3日登录即送限定时装，充值满额再得双倍平台币。"},
    {"账号安全提醒", "请勿向他人透露验证码；绑定手机后可通过短信找回密码。"},
    {"新服开启通知", "双线15服将于今晚18:00开启，首日登录领取开服礼包。"},
    {"版本更新公告", "新增公会战玩法，优化战斗表现，修复部分已知问题。"},
    {"客服时间调整", "节假日期间在线客服服务时间为每天9:00-22:00。"},
};

const char* kPageHead = R"html(<!doctype html><html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width"><style>body{font:16px/1.6 sans-serif;margin:16px;color:#333}
h2{color:#6137E7;font-size:18px}.time{color:#999;font-size:13px}</style>)html";

// The same path is registered as the page and sent back as the row's url after the server's
// origin, so both have to come from here.
std::string pagePath(int id) {
    return std::string(test::FakePlatformServer::kBasePath) + "Mynews/detail/" + std::to_string(id);
}

// Message `id` came a day later than message id + 1, the first a few minutes before `start`.
std::string timeOf(std::time_t start, int id) {
    // With kDemoDay as one day: id 1 is 7 minutes before start, id 2 is one day and 14 minutes
    // before, id 3 two days and 21 minutes before.
    return demoTimeText(start - (id - 1) * kDemoDay - id * 7 * 60);
}

}  // namespace

// The server keeps handlers that capture this, so this object has to live as long as the server
// can take requests; m_start is read once so every page and row keeps the same times.
DemoMessages::DemoMessages(test::FakePlatformServer& server) : m_server(server), m_start(std::time(nullptr)) {
    m_server.replyWith(DVPath::kMessageList, [this](const Received& request) { return list(request); });
    m_server.replyWith(DVPath::kReadMessage, [this](const Received& request) { return read(request); });
    for (int id = 1; id <= kMessages; ++id) {
        const Message& text = kTexts[(id - 1) % std::size(kTexts)];
        m_server.page(pagePath(id), std::string(kPageHead) + "<title>" + text.title +
                                        "</title></head><body><h2>" + text.title + "</h2><p class=\"time\">" +
                                        timeOf(m_start, id) + "</p><p>" + text.content +
                                        "</p></body></html>");
    }
}

std::set<int>& DemoMessages::readBy(const std::string& user) {
    auto found = m_read.find(user);
    if (found == m_read.end()) {
        std::set<int> read;
        // First sight of an account: ids above kUnread start read, so with 14 messages and kUnread
        // 3 a new account holds ids 4 to 14 and has 3 unread.
        for (int id = kUnread + 1; id <= kMessages; ++id) {
            read.insert(id);
        }
        found = m_read.emplace(user, std::move(read)).first;
    }
    return found->second;
}

int DemoMessages::unreadOf(const std::string& user) {
    std::lock_guard lock(m_mutex);
    // read only inserts ids in 1..kMessages and the set drops duplicates, so the difference stays
    // between 0 and kMessages.
    return kMessages - static_cast<int>(readBy(user).size());
}

// "username" and "pagecode"; "allnum" is the number of pages.
DemoMessages::Reply DemoMessages::list(const Received& request) {
    const std::string user = request.parameters["username"].description();
    // No account is created for an empty name.
    if (user.empty()) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "请先登录"}}));
    }
    const int pages = (kMessages + kPerPage - 1) / kPerPage;
    // Any page code below 1 or past the last page is clamped; 14 messages at 10 a page give 2
    // pages, and page 2 lists ids 11 to 14.
    const int page = std::clamp(static_cast<int>(request.parameters["pagecode"].intValue()), 1, pages);
    const std::string origin = m_server.origin();
    std::lock_guard lock(m_mutex);
    // Listing alone seeds a new account's read set, with its first kUnread ids marked unread.
    const std::set<int>& read = readBy(user);
    Value rows = Value::array({});
    for (int id = (page - 1) * kPerPage + 1; id <= std::min(kMessages, page * kPerPage); ++id) {
        const Message& text = kTexts[(id - 1) % std::size(kTexts)];
        rows.append(Value::dictionary({{"id", id},
                                       {"status", read.count(id) ? "1" : "0"},
                                       {"title", text.title},
                                       {"content", text.content},
                                       {"addtime", timeOf(m_start, id)},
                                       {"url", origin + pagePath(id)}}));
    }
    return valueReply(
        Value::dictionary({{"a", 1}, {"b", "ok"}, {"c", rows}, {"nowpage", page}, {"allnum", pages}}));
}

// "id" and "username".
DemoMessages::Reply DemoMessages::read(const Received& request) {
    const std::string user = request.parameters["username"].description();
    const auto id = request.parameters["id"].intValue();
    // Refusing ids outside 1..kMessages keeps every read set inside the message range that
    // unreadOf counts on.
    if (user.empty() || id < 1 || id > kMessages) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "消息不存在"}}));
    }
    std::lock_guard lock(m_mutex);
    // Reading a message twice leaves the set unchanged.
    readBy(user).insert(static_cast<int>(id));
    return valueReply(Value::dictionary({{"a", 1}, {"b", "ok"}}));
}

}  // namespace tavix::demo
