/*
 * Answers the platform server's payment paths for the demo: pay-way lists with balances, coupon
 * lists, balance payments, and app and web-page orders. balanceOrder charges the balances in
 * m_wallets directly. App and web orders record their channel order as paid at once when a coupon
 * covered everything, and otherwise as pending until the server reports the web payment confirmed.
 * gameOrderPaid turns confirmed pending orders into paid ones and maps channel orders to game
 * orders through the server's channel. The shared maps and sets are guarded by m_mutex; coupons
 * and records are kept by the DemoCoupons and DemoRecords passed in.
 */
#include "tools/tavix-demo-servers/DemoPayments.h"

#include "oskit/foundation/PercentEscape.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVPayMoney.h"
#include "platform_sdk/core/DVPayStyle.h"

namespace tavix::demo {

namespace {

using oskit::Value;

using test::valueReply;

constexpr const char* kCouponRefused = "抵扣券不可用";

// Only strings and numbers are read; any other kind of value gives an empty string, which every
// caller treats as absent.
std::string paymentsText(const Value& value) {
    return value.isString() || value.isNumber() ? value.description() : std::string();
}

// Whole units of a request amount ("57", "6"); -1 when it is no whole positive number.
long wholeAmount(const Value& value) {
    const std::string amount = paymentsText(value);
    // Digits only and at most 9 of them, so stol cannot overflow a long. "57" gives 57; "5.7",
    // "-1" and "" give -1.
    if (amount.empty() || amount.size() > 9 || amount.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stol(amount);
}

}  // namespace

// "z" is the pay style, "b" the name and "c" the subsidy flag; the table is fixed, so every
// account sees the same five ways.
Value DemoPayments::payWayRows() {
    // "c": the subsidy applies to the way (it is offered to some accounts only).
    const struct {
        int style;
        const char* name;
        int subsidy;
    } rows[] = {{DVPayStyle::kCoins, "平台币", 1},
                {DVPayStyle::kProviderApp, "支付宝", 1},
                {DVPayStyle::kWebPage, "微信支付", 1},
                {DVPayStyle::kVouchers, "代金券", 0},
                {DVPayStyle::kStarCoins, "星币", 0}};
    Value list = Value::array({});
    for (const auto& row : rows) {
        list.append(Value::dictionary({{"z", row.style}, {"b", row.name}, {"c", row.subsidy}}));
    }
    return list;
}

// The server keeps handlers that capture this, so this object has to outlive the server's use of
// these paths. Both app paths share appOrder, and both web paths share webOrder.
DemoPayments::DemoPayments(test::FakePlatformServer& server, DemoCoupons& couponBook, DemoRecords& records,
                           std::map<std::string, Wallet> wallets)
    : m_server(server), m_coupons(couponBook), m_records(records), m_wallets(std::move(wallets)) {
    m_server.replyWith(DVPath::kPayWays, [this](const Received& request) { return payWays(request); });
    m_server.replyWith(DVPath::kPayCoupons, [this](const Received& request) { return coupons(request); });
    m_server.replyWith(DVPath::kCoinOrder,
                       [this](const Received& request) { return balanceOrder(request, Balance::Coins); });
    m_server.replyWith(DVPath::kVoucherOrder,
                       [this](const Received& request) { return balanceOrder(request, Balance::Vouchers); });
    m_server.replyWith(DVPath::kStarCoinOrder,
                       [this](const Received& request) { return balanceOrder(request, Balance::StarCoins); });
    for (const char* path : {DVPath::kAppPayOrder, DVPath::kAppPayOtherOrder}) {
        m_server.replyWith(path, [this](const Received& request) { return appOrder(request); });
    }
    for (const char* path : {DVPath::kWebPayOrder, DVPath::kWebPayOtherOrder}) {
        m_server.replyWith(path, [this](const Received& request) { return webOrder(request); });
    }
    m_server.replyWith(DVPath::kWebPayResult, [this](const Received& request) { return webResult(request); });
}

// Returns a copy taken under the lock; an unknown user gets a default Wallet.
DemoPayments::Wallet DemoPayments::walletOf(const std::string& userName) const {
    std::lock_guard lock(m_mutex);
    auto found = m_wallets.find(userName);
    return found == m_wallets.end() ? Wallet() : found->second;
}

// An unknown user is ignored: no wallet is created and no income is recorded.
void DemoPayments::credit(const std::string& userName, long coins) {
    std::lock_guard lock(m_mutex);
    if (auto found = m_wallets.find(userName); found != m_wallets.end()) {
        found->second.coins += coins;
        m_records.add(userName, DemoRecords::Book::CoinIncome, 0, "平台币充值", std::to_string(coins));
    }
}

// The channel order comes from "n"; without one nothing is recorded.
void DemoPayments::paidNow(const Received& request) {
    if (const std::string order = paymentsText(request.parameters["n"]); !order.empty()) {
        std::lock_guard lock(m_mutex);
        m_paidChannelOrders.insert(order);
    }
}

// Keyed by the payment number the server confirms. A later call for the same number replaces its
// channel order.
void DemoPayments::paidWhenConfirmed(const Received& request, const std::string& number) {
    if (const std::string order = paymentsText(request.parameters["n"]); !order.empty() && !number.empty()) {
        std::lock_guard lock(m_mutex);
        m_unconfirmed[number] = order;
    }
}

bool DemoPayments::gameOrderPaid(const std::string& gameOrder) {
    if (gameOrder.empty()) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    for (auto waiting = m_unconfirmed.begin(); waiting != m_unconfirmed.end();) {
        // Each call asks the server again about every number still pending, and moves the
        // confirmed ones to the paid set.
        if (m_server.webPaymentConfirmed(waiting->first)) {
            m_paidChannelOrders.insert(waiting->second);
            waiting = m_unconfirmed.erase(waiting);
        } else {
            ++waiting;
        }
    }
    for (const std::string& order : m_paidChannelOrders) {
        // A game order counts as paid when any paid channel order maps to it through cpOrderOf.
        if (m_server.channel().cpOrderOf(order) == gameOrder) {
            return true;
        }
    }
    return false;
}

// "zz": the user. Without offers no discount and no subsidy: the price is the order's amount.
DemoPayments::Reply DemoPayments::payWays(const Received& request) const {
    const Wallet wallet = walletOf(paymentsText(request.parameters["zz"]));
    // With offers: discount 0.95, b_discount 0.9 and coupon false. Without: both rates 1 and
    // coupon true.
    return valueReply(Value::dictionary({{"code", 1},
                                         {"data", payWayRows()},
                                         {"djq", wallet.vouchers},
                                         {"ttb", wallet.coins},
                                         {"starcoin", wallet.starCoins},
                                         {"discount", wallet.hasOffers ? Value(0.95) : Value(1)},
                                         {"billion", wallet.hasOffers},
                                         {"b_discount", wallet.hasOffers ? Value(0.9) : Value(1)},
                                         {"coupon", !wallet.hasOffers}}));
}

// "z": the user, "mm": the order amount. The account's unused coupons from the coupon book, each
// usable from its threshold on.
DemoPayments::Reply DemoPayments::coupons(const Received& request) const {
    const std::string user = paymentsText(request.parameters["z"]);
    // An amount that does not parse counts as 0. Example: "mm" 57 against a coupon with least 50
    // compares 57,000,000 >= 50,000,000 and shows "av" "1".
    const std::int64_t amount = DVPayMoney::micros(paymentsText(request.parameters["mm"])).value_or(0);
    Value list = Value::array({});
    for (const DemoCoupons::Coupon& coupon : m_coupons.usableOf(user)) {
        const bool usable = amount >= coupon.least * 1'000'000;
        list.append(Value::dictionary({{"cid", coupon.cid},
                                       {"gamename", DemoCoupons::kGameName},
                                       {"coupon_name", coupon.name},
                                       {"pay_money", coupon.least},
                                       {"coupon_money", coupon.money},
                                       {"av_time", DemoCoupons::kEndTime},
                                       {"av", usable ? "1" : "0"},
                                       {"gid", 0}}));
    }
    return valueReply(Value::dictionary({{"code", 1}, {"data", list}}));
}

// "f": the user; "b": what to pay after discounts (coins for platform coins, whole yuan for
// vouchers and star coins); "cid": the coupon used; "k": the product, named in the record.
DemoPayments::Reply DemoPayments::balanceOrder(const Received& request, Balance balance) {
    const std::string user = paymentsText(request.parameters["f"]);
    const long price = wholeAmount(request.parameters["b"]);
    // Indexed by the Balance value, so these three texts have to follow the enum's order: coins,
    // vouchers, star coins.
    static const char* const kShort[] = {"平台币余额不足", "代金券余额不足", "星币余额不足"};
    std::lock_guard lock(m_mutex);
    auto wallet = m_wallets.find(user);
    long* funds = nullptr;
    if (wallet != m_wallets.end()) {
        funds = balance == Balance::Coins      ? &wallet->second.coins
                : balance == Balance::Vouchers ? &wallet->second.vouchers
                                               : &wallet->second.starCoins;
    }
    // A user with no wallet, an amount that is not whole, or a short balance is refused with -4
    // and nothing charged. With 50 coins, "b" "57" is refused and "50" leaves 0.
    if (!funds || price < 0 || *funds < price) {
        return valueReply(Value::dictionary({{"z", -4}, {"c", kShort[static_cast<int>(balance)]}}));
    }
    // Nothing is charged for an order naming a coupon the account cannot use.
    if (const std::string cid = paymentsText(request.parameters["cid"]);
        !cid.empty() && !m_coupons.use(user, cid)) {
        return valueReply(Value::dictionary({{"z", -3}, {"c", kCouponRefused}}));
    }
    *funds -= price;
    // Recording "y" here makes gameOrderPaid see a balance payment as paid at once.
    if (const std::string order = paymentsText(request.parameters["y"]); !order.empty()) {
        m_paidChannelOrders.insert(order);
    }
    const std::string product = paymentsText(request.parameters["k"]);
    const std::string spent = product.empty() ? "游戏消费" : "游戏消费-" + product;
    const std::string amount = std::to_string(price);
    switch (balance) {
        case Balance::Coins:
            m_records.add(user, DemoRecords::Book::CoinSpending, 0, spent, amount);
            break;
        case Balance::StarCoins:
            m_records.add(user, DemoRecords::Book::StarCoinSpending, 0, spent, amount);
            break;
        case Balance::Vouchers:
            // The first source of voucher spending, "游戏充值": a payment in a game.
            m_records.add(user, DemoRecords::Book::VoucherSpending, 0, "游戏充值", amount);
            break;
    }
    return valueReply(
        Value::dictionary({{"z", 1}, {"c", "支付成功"}, {"b", "demo-" + std::to_string(++m_orders)}}));
}

// "c": the user, "x": the order number, "b": the price, "l": the product, "cid": the coupon. The
// signed order text the provider's app takes names them and where the provider confirms the
// payment (which uses the coupon up); an order the coupon paid in full needs no provider ("z" 11).
DemoPayments::Reply DemoPayments::appOrder(const Received& request) {
    const std::string user = paymentsText(request.parameters["c"]);
    const std::string cid = paymentsText(request.parameters["cid"]);
    const std::string number = paymentsText(request.parameters["x"]);
    // An amount that does not parse also counts as 0 and is treated as paid in full.
    const bool paidInFull = DVPayMoney::micros(paymentsText(request.parameters["b"])).value_or(0) == 0;
    // In full, the coupon is spent now; otherwise it is held against the order number until that
    // payment is confirmed.
    if (!cid.empty() && !(paidInFull ? m_coupons.use(user, cid) : m_coupons.useWhenPaid(user, cid, number))) {
        return valueReply(Value::dictionary({{"z", 0}, {"b", kCouponRefused}}));
    }
    if (paidInFull) {
        paidNow(request);
        return valueReply(Value::dictionary({{"z", 11}, {"b", "已全额抵扣"}}));
    }
    paidWhenConfirmed(request, number);
    // Unreserved characters are kept and all others escaped, so no field can add its own & or = to
    // the order text.
    const std::string kept = "-._~";
    const std::string notify = m_server.origin() + "/h5pay/confirm?order=" + number;
    const std::string order =
        "out_trade_no=" + oskit::percentEscaped(number, kept) +
        "&total_amount=" + oskit::percentEscaped(paymentsText(request.parameters["b"]), kept) +
        "&subject=" + oskit::percentEscaped(paymentsText(request.parameters["l"]), kept) +
        "&notify_url=" + oskit::percentEscaped(notify, kept) + "&sign=demo";
    return valueReply(Value::dictionary({{"z", 1}, {"c", order}}));
}

// "c": the user, "x": the order number, "cid": the coupon, used up once the page is paid. The
// reply's "data" is the order's payment page.
DemoPayments::Reply DemoPayments::webOrder(const Received& request) {
    const std::string user = paymentsText(request.parameters["c"]);
    const std::string cid = paymentsText(request.parameters["cid"]);
    const std::string order = paymentsText(request.parameters["x"]);
    const bool paidInFull = DVPayMoney::micros(paymentsText(request.parameters["b"])).value_or(0) == 0;
    // A paid order needs an all-digit order number. It is checked before the coupon, so a refused
    // number leaves the coupon unused.
    if (!paidInFull && (order.empty() || order.find_first_not_of("0123456789") != std::string::npos)) {
        return valueReply(Value::dictionary({{"code", 0}, {"msg", "订单号无效"}}));
    }
    if (!cid.empty() && !(paidInFull ? m_coupons.use(user, cid) : m_coupons.useWhenPaid(user, cid, order))) {
        return valueReply(Value::dictionary({{"code", 0}, {"msg", kCouponRefused}}));
    }
    if (paidInFull) {
        paidNow(request);
        return valueReply(Value::dictionary({{"code", 11}, {"msg", "已全额抵扣"}}));
    }
    paidWhenConfirmed(request, order);
    {
        std::lock_guard lock(m_mutex);
        // Only the user's latest web order is kept, and webResult answers for that one.
        m_webOrders[user] = order;
    }
    return valueReply(Value::dictionary({{"code", 1}, {"data", m_server.paymentPageURL(order)}}));
}

// "z": the user: paid once the page of the user's last web order was confirmed.
DemoPayments::Reply DemoPayments::webResult(const Received& request) const {
    std::string order;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_webOrders.find(paymentsText(request.parameters["z"]));
        if (found != m_webOrders.end()) {
            order = found->second;
        }
    }
    // A user with no web order, or with one not yet confirmed, reads as unpaid.
    const bool paid = !order.empty() && m_server.webPaymentConfirmed(order);
    return valueReply(Value::dictionary({{"z", paid ? 1 : 0}, {"b", paid ? "支付成功" : "未支付"}}));
}

}  // namespace tavix::demo
