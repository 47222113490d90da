/*
 * Serves one sub-account list per account to both the login chooser and the user centre page,
 * through five handlers that the constructor registers on the platform server. Each handler reads
 * its parameters, takes m_mutex, and reads or changes m_lists or m_lastUsed. rows() builds a list
 * in either page's shape and expects the caller to hold the lock already. An account must be set
 * up with addAccount before any handler finds it; a request for an unknown account gets a refusal,
 * or an empty list from the chooser.
 */
#include "tools/tavix-demo-servers/DemoSubAccounts.h"

#include <algorithm>

#include "oskit/text/TextLayout.h"
#include "platform_sdk/core/DVEndpoints.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::valueReply;

constexpr std::size_t kMostNameUnits = 8;

// Strings and numbers both come back as their text, so a user sent as the number 12345 matches the
// key "12345"; any other kind of value gives an empty string.
std::string textParameter(const test::FakePlatformServer::Received& request, const char* key) {
    const Value& value = request.parameters[key];
    return value.isString() || value.isNumber() ? value.description() : std::string();
}

// Counts UTF-16 units, not bytes: a name of eight Chinese characters is 8 units and fits, while a
// character outside the Basic Multilingual Plane counts as 2.
bool nameFits(const std::string& name) {
    const std::size_t units = oskit::text::utf16Length(name);
    return units >= 1 && units <= kMostNameUnits;
}

}  // namespace

DemoSubAccounts::DemoSubAccounts(test::FakePlatformServer& server) {
    server.replyWith(DVPath::kLoginSubAccounts, [this](const Received& request) { return chooserList(request); });
    server.replyWith(DVPath::kAddSubAccount, [this](const Received& request) { return add(request); });
    server.replyWith(DVPath::kMySubAccounts, [this](const Received& request) { return pageList(request); });
    server.replyWith(DVPath::kRenameSubAccount, [this](const Received& request) { return rename(request); });
    server.replyWith(DVPath::kSubAccountCheck, [this](const Received& request) { return choose(request); });
}

// Replaces any list the account had with the main sub-account alone, whose account name is the
// user itself; m_lastUsed is left as it was.
void DemoSubAccounts::addAccount(const std::string& user) {
    std::lock_guard lock(m_mutex);
    m_lists[user] = {{"主号", user, "星海旅人", "36", "双线1服"}};
}

std::vector<std::string> DemoSubAccounts::nicknamesOf(const std::string& user) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    auto found = m_lists.find(user);
    if (found != m_lists.end()) {
        for (const SubAccount& sub : found->second) {
            names.push_back(sub.nickname);
        }
    }
    return names;
}

Value DemoSubAccounts::rows(const std::string& user, bool forChooser) const {
    Value rows = Value::array({});
    auto found = m_lists.find(user);
    if (found == m_lists.end()) {
        return rows;
    }
    // The one chosen last at a login; the main one until the account has chosen.
    auto chosen = m_lastUsed.find(user);
    // With no choice yet, front() is the main sub-account, which addAccount always puts first;
    // nothing here removes entries, so a list that was added is never empty.
    const std::string& last = chosen != m_lastUsed.end() ? chosen->second : found->second.front().userName;
    for (std::size_t i = 0; i < found->second.size(); ++i) {
        const SubAccount& sub = found->second[i];
        Value row = Value::dictionary({{"nickname", sub.nickname},
                                       {"username", sub.userName},
                                       {"lasttime", sub.userName == last ? "1" : "0"}});
        if (forChooser) {
            // The chooser's id is the 1-based position, so the main sub-account is always 1.
            row.set("id", static_cast<std::int64_t>(i + 1));
            row.set("sign", "sign-" + sub.userName);
            row.set("login_time", "1765600000");
        } else {
            row.set("rolename", sub.rolename);
            row.set("zonename", sub.zonename);
            row.set("rolelevel", sub.rolelevel);
        }
        rows.append(std::move(row));
    }
    return rows;
}

// "z": the user.
DemoSubAccounts::Reply DemoSubAccounts::chooserList(const Received& request) {
    // An unknown user is not refused: rows() returns an empty array and the reply still says ok.
    std::lock_guard lock(m_mutex);
    return valueReply(
        Value::dictionary({{"data", rows(textParameter(request, "z"), true)}, {"headimage", ""}, {"msg", "ok"}}));
}

// "z": the user, "x": the new sub-account's name. Answers with the chooser's new list.
DemoSubAccounts::Reply DemoSubAccounts::add(const Received& request) {
    const std::string user = textParameter(request, "z");
    // Only a string is taken as the name, so a number sent as "x" becomes empty and nameFits
    // rejects it.
    const std::string name = request.parameters["x"].isString() ? request.parameters["x"].string() : std::string();
    std::lock_guard lock(m_mutex);
    auto found = m_lists.find(user);
    if (found == m_lists.end()) {
        return valueReply(Value::dictionary({{"code", 0}, {"msg", "账号不存在"}}));
    }
    if (!nameFits(name)) {
        return valueReply(Value::dictionary({{"code", 0}, {"msg", "请输入有效字符"}}));
    }
    // Checked after the name, so a full list with a bad name gets the name message; with
    // kMostSubAccounts at 10, adding an eleventh entry is refused.
    if (found->second.size() >= kMostSubAccounts) {
        return valueReply(Value::dictionary({{"code", 0}, {"msg", "小号数量已达上限"}}));
    }
    // Not yet played: no role, level 0.
    found->second.push_back({name, user + "-" + std::to_string(found->second.size() + 1), "暂无角色", "0", "未进入"});
    // The entry just pushed is named by its 1-based position, so demo01's second entry is
    // demo01-2, and it appears in the returned list; nicknames are not checked for duplicates.
    return valueReply(Value::dictionary({{"code", 1}, {"msg", "添加成功"}, {"data", rows(user, true)}}));
}

// "username": the user.
DemoSubAccounts::Reply DemoSubAccounts::pageList(const Received& request) {
    const std::string user = textParameter(request, "username");
    std::lock_guard lock(m_mutex);
    // Unlike the chooser, the page list refuses an unknown user.
    if (!m_lists.count(user)) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "账号不存在"}}));
    }
    return valueReply(Value::dictionary({{"a", 1}, {"b", "ok"}, {"c", rows(user, false)}}));
}

// "username": the user, "xh": the chosen sub-account's account name. The login goes on with it, and
// the chooser marks it as the one used last from now on.
DemoSubAccounts::Reply DemoSubAccounts::choose(const Received& request) {
    const std::string user = textParameter(request, "username");
    const std::string sub = textParameter(request, "xh");
    std::lock_guard lock(m_mutex);
    auto found = m_lists.find(user);
    if (found == m_lists.end() ||
        std::none_of(found->second.begin(), found->second.end(),
                     [&](const SubAccount& account) { return account.userName == sub; })) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "小号不存在"}}));
    }
    // Only a sub-account in the user's list is recorded; from then on rows() marks it with
    // lasttime 1 in both lists.
    m_lastUsed[user] = sub;
    return valueReply(Value::dictionary({{"a", 1}, {"b", "ok"}}));
}

// "username": the user, "xiaohao": the sub-account's account name, "nickname": its new name.
DemoSubAccounts::Reply DemoSubAccounts::rename(const Received& request) {
    const std::string user = textParameter(request, "username");
    const std::string sub = textParameter(request, "xiaohao");
    const std::string name =
        request.parameters["nickname"].isString() ? request.parameters["nickname"].string() : std::string();
    // The name is checked before locking because it needs no shared state; the main sub-account
    // can be renamed too, since its account name is the user's.
    if (!nameFits(name)) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "请输入有效字符"}}));
    }
    std::lock_guard lock(m_mutex);
    auto found = m_lists.find(user);
    if (found != m_lists.end()) {
        for (SubAccount& account : found->second) {
            if (account.userName == sub) {
                account.nickname = name;
                return valueReply(Value::dictionary({{"a", 1}, {"b", "修改成功"}}));
            }
        }
    }
    // Reached both for an unknown user and for a sub-account name that is not in the list.
    return valueReply(Value::dictionary({{"a", 0}, {"b", "小号不存在"}}));
}

}  // namespace tavix::demo
