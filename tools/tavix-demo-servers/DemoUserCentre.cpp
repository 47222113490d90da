/*
 * Serves the Mine page's account home, SMS codes and phone binding on the platform server, plus
 * two static pages and three drawn pictures that the constructor registers once. Phones and
 * nicknames live in maps guarded by m_mutex. Balances, coupons, real-name state and unread counts
 * come from the objects and callbacks passed in, and are asked for without holding that lock. No
 * code is ever stored: smsCode only checks that the request fits the phone table, and bind and
 * unbind compare against kDemoCode. phoneOf, userOf and addPhoneAccount let callers outside the
 * handlers share the same phone table.
 */
#include "tools/tavix-demo-servers/DemoUserCentre.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "oskit/foundation/AsciiClass.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "tools/tavix-demo-servers/DemoPictures.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::valueReply;
using DemoPictures::centredText;
using DemoPictures::drawPng;
using DemoPictures::roundedRect;

constexpr const char* kAvatarPath = "/demo/avatar.png";
constexpr const char* kVipPath = "/demo/vip.png";
constexpr const char* kTitlePath = "/demo/title.png";

constexpr const char* kTaskPage = R"html(<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width"><title>任务</title>
<style>body{font:16px sans-serif;margin:16px;color:#333}h2{color:#4988FD}li{margin:10px 0}</style></head>
<body><h2>每日任务</h2><ul><li>登录游戏 <b>+10 星币</b></li><li>在线 30 分钟 <b>+20 星币</b></li>
<li>充值任意金额 <b>+50 星币</b></li></ul></body></html>
)html";

constexpr const char* kTitlePage = R"html(<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width"><title>用户头衔等级说明</title>
<style>body{font:16px sans-serif;margin:16px;color:#333}h2{color:#6137E7}</style></head>
<body><h2>头衔等级</h2><p>累计充值越多，头衔等级越高：青铜、白银、黄金、钻石。</p></body></html>
)html";

// What the Mine page shows of a phone: 3 digits, "****", the last 4.
std::string masked(const std::string& phone) {
    // Expects eleven characters, as phoneShaped checks: 13812345678 becomes 138****5678.
    return phone.substr(0, 3) + "****" + phone.substr(7);
}

// A badge: a rounded bar of `r, g, b` with white bold text.
std::string badge(int width, const char* text, double r, double g, double b) {
    // The corner radius of 9 is half the height of 18, so the bar has fully round ends.
    return drawPng(width, 18, [&](cairo_t* cairo) {
        roundedRect(cairo, 0, 0, width, 18, 9);
        cairo_set_source_rgb(cairo, r, g, b);
        cairo_fill(cairo);
        centredText(cairo, text, width / 2.0, 9, 11);
    });
}

}  // namespace

// Only kVipAccount starts with a nickname; other accounts get one only through addPhoneAccount.
DemoUserCentre::DemoUserCentre(test::FakePlatformServer& server, DemoPayments& payments, DemoCoupons& coupons,
                               std::function<bool(const std::string&)> verified)
    : m_server(server),
      m_payments(payments),
      m_coupons(coupons),
      m_verified(std::move(verified)),
      m_nicknames{{kVipAccount, "星海旅人"}} {
    m_server.replyWith(DVPath::kUserHome, [this](const Received& request) { return home(request); });
    m_server.replyWith(DVPath::kSmsCode, [this](const Received& request) { return smsCode(request); });
    m_server.replyWith(DVPath::kBindPhone, [this](const Received& request) { return bind(request); });
    m_server.replyWith(DVPath::kUnbindPhone, [this](const Received& request) { return unbind(request); });
    const std::string base = test::FakePlatformServer::kBasePath;
    // Both pages are served under the platform's base path, so their full paths start with
    // kBasePath.
    m_server.page(base + test::FakePlatformServer::kTaskPage, kTaskPage);
    m_server.page(base + "Agreement/tx", kTitlePage);
    servePictures();
}

void DemoUserCentre::servePictures() {
    m_server.resource(kAvatarPath, drawPng(60, 60, [](cairo_t* cairo) {
        cairo_arc(cairo, 30, 30, 30, 0, 2 * M_PI);
        cairo_set_source_rgb(cairo, 0.38, 0.21, 0.91);
        cairo_fill_preserve(cairo);
        // Clipping to the filled circle keeps the head and body shapes inside the round avatar.
        cairo_clip(cairo);
        cairo_set_source_rgb(cairo, 1, 1, 1);
        cairo_arc(cairo, 30, 24, 10, 0, 2 * M_PI);
        cairo_fill(cairo);
        cairo_save(cairo);
        // The unit arc drawn under this translate and scale becomes an ellipse 40 wide and 32 tall
        // centred at (30, 56). The path keeps that shape after the restore, so only the transform
        // is undone before the fill.
        cairo_translate(cairo, 30, 56);
        cairo_scale(cairo, 20, 16);
        cairo_arc(cairo, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cairo);
        cairo_fill(cairo);
    }), "image/png");
    m_server.resource(kVipPath, badge(50, "VIP3", 0.96, 0.65, 0.14), "image/png");
    m_server.resource(kTitlePath, badge(50, "黄金", 0.29, 0.53, 0.99), "image/png");
}

std::string DemoUserCentre::phoneOf(const std::string& user) const {
    std::lock_guard lock(m_mutex);
    auto found = m_phones.find(user);
    return found == m_phones.end() ? std::string() : found->second;
}

std::string DemoUserCentre::userOf(const std::string& phone) const {
    std::lock_guard lock(m_mutex);
    // A linear scan; if several accounts hold the same phone, the first in the map's name order is
    // returned.
    for (const auto& [user, bound] : m_phones) {
        if (bound == phone) {
            return user;
        }
    }
    return {};
}

void DemoUserCentre::addPhoneAccount(const std::string& user, const std::string& phone) {
    std::lock_guard lock(m_mutex);
    // Overwrites any phone and nickname the account already had.
    m_phones[user] = phone;
    m_nicknames[user] = masked(phone);
}

bool DemoUserCentre::phoneShaped(const std::string& text) {
    // Only the length and ASCII digits count: 00000000000 passes, and a number with a leading plus
    // sign fails.
    return text.size() == 11 && std::all_of(text.begin(), text.end(), oskit::asciiIsDigit);
}

// "username": the account; the rest of the request (app, game, sub-account, channel) changes nothing.
DemoUserCentre::Reply DemoUserCentre::home(const Received& request) {
    const std::string user = request.parameters["username"].description();
    // An empty username is refused before any lookup.
    if (user.empty()) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "请先登录"}}));
    }
    const DemoPayments::Wallet wallet = m_payments.walletOf(user);
    // phoneOf takes m_mutex itself, so it is called before the block below takes the mutex;
    // std::mutex is not recursive, so nesting the two would deadlock.
    const std::string phone = phoneOf(user);
    std::string nickname;
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_nicknames.find(user); found != m_nicknames.end()) {
            nickname = found->second;
        }
    }
    const std::string origin = m_server.origin();
    // Only demo01 gets the VIP badge URL; every other account gets an empty vippic.
    const bool vip = user == kVipAccount;
    Value info = Value::dictionary({{"avatar", origin + kAvatarPath},
                                    {"vippic", vip ? origin + kVipPath : std::string()},
                                    {"paypic", origin + kTitlePath},
                                    {"nicename", nickname},
                                    {"user_login", user},
                                    {"money", std::to_string(wallet.coins)},
                                    {"djq", std::to_string(wallet.vouchers)},
                                    {"starcoin", std::to_string(wallet.starCoins)},
                                    {"ismobile", phone.empty() ? 0 : 1},
                                    {"mobile", phone.empty() ? std::string() : masked(phone)},
                                    {"id_card", m_verified(user) ? 1 : 0},
                                    {"weidu", m_unread ? m_unread(user) : kUnreadMessages}});
    // The coupons the payment centre would offer: their count and value.
    const std::vector<DemoCoupons::Coupon> usable = m_coupons.usableOf(user);
    // Sums the values of the coupons that usableOf returns, so an account with none shows money 0
    // and count 0.
    long couponMoney = 0;
    for (const DemoCoupons::Coupon& one : usable) {
        couponMoney += one.money;
    }
    Value coupon = Value::dictionary(
        {{"money", std::to_string(couponMoney)}, {"count", std::to_string(usable.size())}});
    return valueReply(
        Value::dictionary({{"a", 1}, {"b", "ok"}, {"c", Value::dictionary({{"uinfo", info}, {"coupon", coupon}})}}));
}

// "type" 4 (binding: "sj" the new phone), 5 (password reset: "sj", a bound phone), 7 (unbinding:
// "username", whose bound phone gets it) and 8 (phone login: "sj", bound or new). Every code is kDemoCode.
DemoUserCentre::Reply DemoUserCentre::smsCode(const Received& request) {
    const std::string type = request.parameters["type"].description();
    const std::string number = request.parameters["sj"].description();
    // Types 4, 5 and 8 all need an eleven-digit sj; type 7 reads username instead, and any other
    // type passes every check.
    if ((type == "4" || type == "5" || type == "8") && !phoneShaped(number)) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "手机号格式不正确"}}));
    }
    // Binding needs a free phone and a password reset needs a bound one; a phone login (type 8)
    // accepts either.
    if (type == "4" && !userOf(number).empty()) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "该手机号已被绑定"}}));
    }
    if (type == "5" && userOf(number).empty()) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", kNoAccountForPhone}}));
    }
    if (type == "7" && phoneOf(request.parameters["username"].description()).empty()) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "该账号未绑定手机号"}}));
    }
    return valueReply(Value::dictionary({{"a", 1}, {"b", "验证码已发送"}}));
}

// "username", "tel" and the code ("newcode").
DemoUserCentre::Reply DemoUserCentre::bind(const Received& request) {
    const std::string user = request.parameters["username"].description();
    const std::string tel = request.parameters["tel"].description();
    // The phone's format is checked before the code, and the code before any lock, so a bad phone
    // reports its format even when the code is also wrong.
    if (!phoneShaped(tel)) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "手机号格式不正确"}}));
    }
    if (request.parameters["newcode"].description() != kDemoCode) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "验证码错误"}}));
    }
    std::lock_guard lock(m_mutex);
    for (const auto& [owner, phone] : m_phones) {
        // Binding the phone the user already has succeeds again; binding a new phone replaces the
        // user's old one.
        if (phone == tel && owner != user) {
            return valueReply(Value::dictionary({{"a", 0}, {"b", "该手机号已被绑定"}}));
        }
    }
    m_phones[user] = tel;
    return valueReply(Value::dictionary({{"a", 1}, {"b", "绑定成功"}}));
}

// "username" and the code sent to its phone ("code").
DemoUserCentre::Reply DemoUserCentre::unbind(const Received& request) {
    const std::string user = request.parameters["username"].description();
    // phoneOf takes and releases m_mutex before the lock below is taken, so the two are never held
    // together.
    if (phoneOf(user).empty()) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "该账号未绑定手机号"}}));
    }
    if (request.parameters["code"].description() != kDemoCode) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "验证码错误"}}));
    }
    std::lock_guard lock(m_mutex);
    m_phones.erase(user);
    return valueReply(Value::dictionary({{"a", 1}, {"b", "解绑成功"}}));
}

}  // namespace tavix::demo
