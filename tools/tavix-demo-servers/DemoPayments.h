#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "tests/support/platform/FakePlatformServer.h"
#include "tools/tavix-demo-servers/DemoCoupons.h"
#include "tools/tavix-demo-servers/DemoRecords.h"

namespace tavix::demo {

// The payment side of the demo platform: every pay way the payment centre knows (platform coins,
// vouchers, star coins, the provider's app and the web payment page), the accounts' balances,
// which the balance ways use up (each payment from a balance and each top-up goes into the
// account's records), and the account's coupons from the demo's coupon book.
class DemoPayments {
public:
    struct Wallet {
        long coins = 0;      // platform coins, 10 to the yuan
        long vouchers = 0;   // whole yuan
        long starCoins = 0;  // whole yuan
        // The game's discount (95 %) and the platform subsidy (90 %, not with coupons).
        bool hasOffers = false;
    };

    // The pay ways in the order the centre lists them, as the pay-way reply's rows.
    static oskit::Value payWayRows();

    // Scripts `server`'s payment paths; the server, the coupon book and the records must outlive
    // this object.
    DemoPayments(test::FakePlatformServer& server, DemoCoupons& couponBook, DemoRecords& records,
                 std::map<std::string, Wallet> wallets);

    Wallet walletOf(const std::string& userName) const;
    // Adds topped-up coins to a known account's wallet and records the top-up.
    void credit(const std::string& userName, long coins);
    // Whether a payment of the game's order `gameOrder` went through: a balance paid it, a coupon
    // covered it, or the provider or the payment page confirmed it. A cancelled payment leaves it
    // unpaid. The centre's requests name the channel's order, which the channel's server opened for
    // the game's order.
    bool gameOrderPaid(const std::string& gameOrder);

private:
    using Received = test::FakePlatformServer::Received;
    using Reply = test::FakePlatformServer::Reply;
    // Which balance a balance order draws on.
    enum class Balance { Coins, Vouchers, StarCoins };

    Reply payWays(const Received& request) const;
    Reply coupons(const Received& request) const;
    Reply balanceOrder(const Received& request, Balance balance);
    Reply appOrder(const Received& request);
    Reply webOrder(const Received& request);
    Reply webResult(const Received& request) const;
    // The channel order a provider's or page order pays ("n") is paid, or is once the provider or
    // the page confirms payment `number`.
    void paidNow(const Received& request);
    void paidWhenConfirmed(const Received& request, const std::string& number);

    test::FakePlatformServer& m_server;
    DemoCoupons& m_coupons;
    DemoRecords& m_records;
    mutable std::mutex m_mutex;
    std::map<std::string, Wallet> m_wallets;
    // Each account's last web payment order.
    std::map<std::string, std::string> m_webOrders;
    std::set<std::string> m_paidChannelOrders;
    // Payments waiting for the provider's or the page's confirmation: number -> channel order.
    std::map<std::string, std::string> m_unconfirmed;
    long m_orders = 0;
};

}  // namespace tavix::demo
