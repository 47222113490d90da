/*
 * Scripts the fake platform server's account paths: login by password or by phone and code,
 * one-tap and manual registration, password reset, the real-name form, the login notice and the
 * online-time report, plus fixed replies for SDK info, role setting and logout. The constructor
 * builds the sub-services from the fixed demo account table, adds each account, then registers one
 * handler per path. Handlers share the password map, the real-name sets and the name seed under
 * m_mutex. The user centre reads the real-name set through a callback that takes the same mutex,
 * so calls into it are made with the lock released.
 */
#include "tools/tavix-demo-servers/DemoPlatform.h"

#include <algorithm>
#include <ctime>

#include "oskit/foundation/AsciiClass.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "tools/tavix-demo-servers/DemoPages.h"
#include "tools/tavix-demo-servers/DemoWelfare.h"

namespace tavix::demo {

namespace {

using oskit::Value;

using test::valueReply;

// An ID card number as written: 17 digits and a digit or X.
bool idNumberShaped(const std::string& number) {
    // Only the shape is checked, with no checksum: "12345678901234567X" passes, as does a
    // lower-case x, while 17 digits alone fail on length.
    if (number.size() != 18) {
        return false;
    }
    for (std::size_t i = 0; i < 17; ++i) {
        if (!oskit::asciiIsDigit(number[i])) {
            return false;
        }
    }
    return oskit::asciiIsDigit(number[17]) || number[17] == 'X' || number[17] == 'x';
}

}  // namespace

// Fields fill in declaration order, so demo01 has 1000 coins, 20 vouchers, 10 star coins and
// coupons; demo02 has 30 coins and the offers; demo03 has the used-up day; demo04 has 100 coins
// and the real-name form. The function-local static is built once, on the first call.
const std::vector<DemoPlatform::Account>& DemoPlatform::accounts() {
    static const std::vector<Account> accounts = {
        {"demo01", "demo123", 1000, false, false, 20, 10, true},
        {"demo02", "demo456", 30, false, false, 0, 0, false, true},
        {"demo03", "demo789", 0, true},
        {"demo04", "demo000", 100, false, true},
    };
    return accounts;
}

namespace {
std::set<std::string> userNamesOf(const std::vector<DemoPlatform::Account>& accounts) {
    std::set<std::string> names;
    for (const DemoPlatform::Account& account : accounts) {
        names.insert(account.userName);
    }
    return names;
}

std::set<std::string> couponHoldersOf(const std::vector<DemoPlatform::Account>& accounts) {
    std::set<std::string> names;
    for (const DemoPlatform::Account& account : accounts) {
        if (account.hasCoupons) {
            names.insert(account.userName);
        }
    }
    return names;
}

// Wallets are made only for the table's accounts, each taking its coins, vouchers, star coins and
// offers flag as given.
std::map<std::string, DemoPayments::Wallet> walletsOf(const std::vector<DemoPlatform::Account>& accounts) {
    std::map<std::string, DemoPayments::Wallet> wallets;
    for (const DemoPlatform::Account& account : accounts) {
        wallets[account.userName] = {account.coins, account.vouchers, account.starCoins, account.hasOffers};
    }
    return wallets;
}
}  // namespace

// Members are built in their declaration order, not this list's, so the coupons and records exist
// before the payments and the user centre that take them by reference.
DemoPlatform::DemoPlatform(test::FakePlatformServer& server)
    : m_server(server),
      m_subAccounts(server),
      m_coupons(server, couponHoldersOf(accounts())),
      m_records(server),
      m_payments(server, m_coupons, m_records, walletsOf(accounts())),
      m_coinTopUps(server, m_payments),
      m_userCentre(server, m_payments, m_coupons,
                   [this](const std::string& user) {
                       // Runs on the user centre's calls, after construction, so it locks m_mutex
                       // like every other reader of m_realNames.
                       std::lock_guard lock(m_mutex);
                       return m_realNames.count(user) > 0;
                   }),
      m_messages(server),
      m_activities(server),
      m_strategy(server),
      m_bookings(server, userNamesOf(accounts())) {
    DemoWelfare::serve(server);
    // Set once the messages member exists; the lambda asks it for the user's unread count on each
    // call.
    m_userCentre.setUnreadCount([this](const std::string& user) { return m_messages.unreadOf(user); });
    // This runs before any handler is registered, so adding accounts here needs no lock.
    for (const Account& account : accounts()) {
        addAccount(account);
        // The demo's own accounts gave their real names long ago, except the one that is asked.
        if (!account.needsRealName) {
            m_realNames.insert(account.userName);
        }
    }
    m_server.replyWith(DVPath::kPasswordLogin, [this](const Received& request) { return passwordLogin(request); });
    m_server.replyWith(DVPath::kPhoneCodeLogin, [this](const Received& request) { return phoneLogin(request); });
    m_server.replyWith(DVPath::kForgetPassword, [this](const Received& request) { return resetPassword(request); });
    m_server.replyWith(DVPath::kOneTapRegister, [this](const Received&) { return proposeName(); });
    m_server.replyWith(DVPath::kRegister, [this](const Received& request) { return registerAccount(request); });
    m_server.replyWith(DVPath::kRealNameCheck, [this](const Received& request) { return realNameCheck(request); });
    // onlineTime and loginNotice are static: they read only the fixed account table and constants,
    // not this object's state.
    m_server.replyWith(DVPath::kLoginNotice, loginNotice);
    // No update is due.
    m_server.reply(DVPath::kSdkInfo, Value::dictionary({{"code", 1}, {"data", Value::dictionary({{"url", ""}})}}));
    m_server.replyWith(DVPath::kOnlineTime, onlineTime);
    addDemoPages(m_server);
    // Setting a role and logging out always get the same fixed success reply.
    for (const char* path : {DVPath::kSetRole, DVPath::kLogout}) {
        m_server.reply(path, Value::dictionary({{"z", 1}, {"code", 1}, {"msg", "ok"}}));
    }
}

// "n": the user. Only the table's accounts are checked, so a registered account never hits the
// limit; demo03 gets "z" -2 and the limit message.
DemoPlatform::Reply DemoPlatform::onlineTime(const Received& request) {
    const std::string user = request.parameters["n"].description();
    for (const Account& account : accounts()) {
        if (account.userName == user && account.dayUsedUp) {
            return valueReply(Value::dictionary({{"z", -2}, {"b", kDayUsedUpMessage}}));
        }
    }
    return valueReply(Value::dictionary({{"z", 1}, {"b", "ok"}}));
}

// Re-scripts the SDK info path with a non-empty update link built from the server's origin.
void DemoPlatform::announceUpdate() {
    m_server.reply(DVPath::kSdkInfo,
                   Value::dictionary({{"code", 1},
                                      {"data", Value::dictionary({{"url", m_server.origin() + "/divevuv/welcome/box"}})}}));
}

// "z": the user. One account is shown the platform's notice at every login ("status" 1); the
// others have none.
DemoPlatform::Reply DemoPlatform::loginNotice(const Received& request) {
    // The notice account gets its text with status 1; any other user gets null content and status
    // 0, with id 1 either way.
    const bool shown = request.parameters["z"].description() == kNoticeAccount;
    const Value content = shown ? Value(kNoticeText) : Value::null();
    return valueReply(Value::dictionary(
        {{"code", 1},
         {"data", Value::dictionary({{"content", content}, {"status", shown ? 1 : 0}, {"id", 1}})},
         {"msg", "ok"}}));
}

long DemoPlatform::coinsOf(const std::string& userName) const {
    return m_payments.walletOf(userName).coins;
}

std::vector<std::string> DemoPlatform::subAccountsOf(const std::string& userName) const {
    return m_subAccounts.nicknamesOf(userName);
}

// "r": the real name, "id": the ID card number, "i": the user.
DemoPlatform::Reply DemoPlatform::realNameCheck(const Received& request) {
    const std::string user = request.parameters["i"].description();
    const Value& name = request.parameters["r"];
    // Checks run in the order name, ID shape, account, so a blank name is reported even when the
    // ID is also wrong; a non-string value counts as missing.
    if (!name.isString() || name.string().empty()) {
        return valueReply(Value::dictionary({{"z", 0}, {"b", "请输入真实姓名"}}));
    }
    if (!request.parameters["id"].isString() || !idNumberShaped(request.parameters["id"].string())) {
        return valueReply(Value::dictionary({{"z", 0}, {"b", "身份证号码格式不正确"}}));
    }
    std::lock_guard lock(m_mutex);
    if (!m_passwords.count(user)) {
        return valueReply(Value::dictionary({{"z", 0}, {"b", "账号不存在"}}));
    }
    // Once verified, later logins report "rz" "0" and the user centre's callback sees the account
    // as verified.
    m_askRealName.erase(user);
    m_realNames.insert(user);
    return valueReply(Value::dictionary({{"z", 1}, {"b", "认证成功"}, {"frz", 1}, {"nrz", "1"}}));
}

void DemoPlatform::addAccount(const Account& account) {
    m_passwords[account.userName] = account.password;
    if (account.needsRealName) {
        m_askRealName.insert(account.userName);
    }
    m_subAccounts.addAccount(account.userName);
}

// A name nobody has yet: "tv" and six digits.
DemoPlatform::Reply DemoPlatform::proposeName() {
    // The lock is held across the loop, so two proposals cannot read the same seed. Seed 1 gives
    // 100000 + 7919 = "tv107919", seed 2 gives "tv115838"; since 7919 shares no factor with
    // 900000, the seeds step through every six-digit number once before any repeats, and names
    // already taken are skipped.
    std::lock_guard lock(m_mutex);
    std::string name;
    do {
        // Steps through the six-digit numbers in a scattered order.
        name = "tv" + std::to_string(100000 + (m_nameSeed++ * 7919) % 900000);
    } while (m_passwords.count(name));
    return valueReply(Value::dictionary({{"z", 1}, {"b", name}}));
}

// "z": the new user name (6 to 20 letters and digits), "b": its password (at least 6 characters).
DemoPlatform::Reply DemoPlatform::registerAccount(const Received& request) {
    // Missing or non-string fields become empty and so fail the checks below.
    const std::string user = request.parameters["z"].isString() ? request.parameters["z"].string() : std::string();
    const std::string password = request.parameters["b"].isString() ? request.parameters["b"].string() : std::string();
    const bool nameShaped =
        user.size() >= 6 && user.size() <= 20 && std::all_of(user.begin(), user.end(), oskit::asciiIsAlnum);
    if (!nameShaped) {
        return valueReply(Value::dictionary({{"z", 0}, {"d", "用户名须为6到20位字母或数字"}}));
    }
    if (password.size() < 6) {
        return valueReply(Value::dictionary({{"z", 0}, {"d", "密码不能少于6位"}}));
    }
    // The shape checks need no lock; only the existence check and the insert must happen together.
    std::lock_guard lock(m_mutex);
    if (m_passwords.count(user)) {
        return valueReply(Value::dictionary({{"z", 0}, {"d", "用户名已存在"}}));
    }
    // Registered accounts start with no coins and no flags, so they are neither asked for a real
    // name at login nor counted as verified.
    addAccount({user, password, 0});
    return valueReply(Value::dictionary({{"z", 1}, {"b", user}, {"d", "注册成功"}}));
}

// The caller holds the lock; `user` has an account.
DemoPlatform::Reply DemoPlatform::loggedIn(const std::string& user) const {
    // at() throws for an unknown user, hence the caller's promise. "rz" is "1" while the account
    // is still in the ask set, "e" is the current time in seconds, and the sign, sid and token are
    // "sign-", "sid-" and "tk-" followed by the user name.
    const std::string& password = m_passwords.at(user);
    return valueReply(Value::dictionary({{"z", 1},
                                         {"b", user},
                                         {"c", password},
                                         {"d", "sign-" + user},
                                         {"e", std::to_string(std::time(nullptr))},
                                         {"sid", "sid-" + user},
                                         {"tk", "tk-" + user},
                                         {"rz", m_askRealName.count(user) ? "1" : "0"},
                                         {"isck", "0"},
                                         {"nrz", "2"},
                                         {"url", m_server.origin() + "/box"}}));
}

DemoPlatform::Reply DemoPlatform::passwordLogin(const Received& request) {
    const std::string user = request.parameters["z"].description();
    const std::string password = request.parameters["b"].description();
    std::lock_guard lock(m_mutex);
    // An unknown user and a wrong password get the same refusal.
    auto found = m_passwords.find(user);
    if (found != m_passwords.end() && found->second == password) {
        return loggedIn(user);
    }
    return valueReply(Value::dictionary({{"z", 0}, {"x", "账号或密码错误"}}));
}

// "z": the phone, "i": the SMS code. The account bound to the phone logs in; a phone bound to none
// gets a new account of its own, bound to it.
DemoPlatform::Reply DemoPlatform::phoneLogin(const Received& request) {
    const std::string phone = request.parameters["z"].description();
    // The phone's shape is checked first, then the fixed demo code; any other code is refused.
    if (!DemoUserCentre::phoneShaped(phone)) {
        return valueReply(Value::dictionary({{"z", 0}, {"x", "手机号格式不正确"}}));
    }
    if (request.parameters["i"].description() != DemoUserCentre::kDemoCode) {
        return valueReply(Value::dictionary({{"z", 0}, {"x", "验证码错误"}}));
    }
    // An empty name means no account is bound to the phone.
    std::string user = m_userCentre.userOf(phone);
    if (user.empty()) {
        {
            // The new account is named after the phone, with "x" appended while that name is
            // taken, e.g. "13800000000" then "13800000000x". Its password uses the same seed as
            // proposeName, so a later proposal skips that step of the sequence.
            std::lock_guard lock(m_mutex);
            user = phone;
            while (m_passwords.count(user)) {
                user += "x";
            }
            // The player never types it: the phone and a code log this account in.
            addAccount({user, "pw" + std::to_string(100000 + (m_nameSeed++ * 7919) % 900000), 0});
        }
        // Bound after the lock is released, since the user centre holds a callback that locks
        // m_mutex.
        m_userCentre.addPhoneAccount(user, phone);
    }
    // Locked again because loggedIn reads the password map and the ask set.
    std::lock_guard lock(m_mutex);
    return loggedIn(user);
}

// "phone", "yzm" (the SMS code) and the new "password" of the account bound to the phone.
DemoPlatform::Reply DemoPlatform::resetPassword(const Received& request) {
    // Checks run phone binding, then code, then length; these replies use "a" 0 where the login
    // replies use "z".
    const std::string user = m_userCentre.userOf(request.parameters["phone"].description());
    const std::string password = request.parameters["password"].description();
    const auto refused = [](const char* message) { return valueReply(Value::dictionary({{"a", 0}, {"b", message}})); };
    if (user.empty()) {
        return refused(DemoUserCentre::kNoAccountForPhone);
    }
    if (request.parameters["yzm"].description() != DemoUserCentre::kDemoCode) {
        return refused("验证码错误");
    }
    if (password.size() < 6) {
        return refused("密码不能少于6位");
    }
    std::lock_guard lock(m_mutex);
    // Overwrites the old password; the account's other state stays as it was.
    m_passwords[user] = password;
    return valueReply(Value::dictionary({{"a", 1}, {"b", "密码修改成功"}}));
}

}  // namespace tavix::demo
