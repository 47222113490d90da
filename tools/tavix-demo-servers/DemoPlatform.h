#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/platform/FakePlatformServer.h"
#include "tools/tavix-demo-servers/DemoPayments.h"
#include "tools/tavix-demo-servers/DemoCoinTopUps.h"
#include "tools/tavix-demo-servers/DemoActivities.h"
#include "tools/tavix-demo-servers/DemoBookings.h"
#include "tools/tavix-demo-servers/DemoCoupons.h"
#include "tools/tavix-demo-servers/DemoMessages.h"
#include "tools/tavix-demo-servers/DemoRecords.h"
#include "tools/tavix-demo-servers/DemoStrategy.h"
#include "tools/tavix-demo-servers/DemoSubAccounts.h"
#include "tools/tavix-demo-servers/DemoUserCentre.h"

namespace tavix::demo {

// The platform server's side of the demo: accounts that log in with their password, or with a bound
// phone and an SMS code (one account is shown the platform's notice at each login; one fills in the
// real-name form until it has once), and pay in the payment centre in every way it offers
// (DemoPayments); sub-accounts (DemoSubAccounts: one to start with, more added); the online-time
// report (one account's day of play is used up, so its game is covered two minutes after the login)
// and the customer-service page the floating button opens.
// New accounts come from the one-tap page (the server proposes a free name, the player sets the
// password) and from a phone login with a phone no account has (the new account gets the phone); a
// bound phone also resets its account's password. They live as long as the server (as do coins spent
// and real names given).
class DemoPlatform {
public:
    struct Account {
        std::string userName;
        std::string password;
        long coins;  // platform coins, 10 to the yuan
        // A minor whose day of play is used up: the online-time report answers with the limit.
        bool dayUsedUp = false;
        // Asked for its real name (and ID card number) at each login until it gave them.
        bool needsRealName = false;
        // Vouchers and star coins, whole yuan; the first coupons of the game already claimed.
        long vouchers = 0;
        long starCoins = 0;
        bool hasCoupons = false;
        // The payment centre offers this game's discount and the platform subsidy to it.
        bool hasOffers = false;
    };
    static constexpr const char* kDayUsedUpMessage = "今日游戏时间已用完";
    // The account shown the platform's login notice (kNoticeText) at every login.
    static constexpr const char* kNoticeAccount = "demo02";
    static constexpr const char* kNoticeText =
        "【停服维护公告】\n亲爱的玩家：为带来更好的游戏体验，服务器将于每周四 06:00-08:00 停服维护，"
        "期间无法登录游戏。维护完成后全服发放补偿：钻石×100。感谢您的理解与支持！";
    static constexpr std::size_t kMostSubAccounts = DemoSubAccounts::kMostSubAccounts;
    static const std::vector<Account>& accounts();

    // Scripts `server`'s login and payment paths; the server must outlive this object.
    explicit DemoPlatform(test::FakePlatformServer& server);

    // From now on the SDK information names an update (the box app's page): the app shows its
    // forced-update view at start and refuses logins. Call once the server has started.
    void announceUpdate();

    long coinsOf(const std::string& userName) const;
    DemoPayments& payments() { return m_payments; }
    DemoUserCentre& userCentre() { return m_userCentre; }
    // The nicknames of the account's sub-accounts, in order.
    std::vector<std::string> subAccountsOf(const std::string& userName) const;

private:
    using Received = test::FakePlatformServer::Received;
    using Reply = test::FakePlatformServer::Reply;
    // The caller holds the lock (or is the constructor).
    void addAccount(const Account& account);
    Reply proposeName();
    Reply registerAccount(const Received& request);
    Reply loggedIn(const std::string& user) const;
    Reply passwordLogin(const Received& request);
    Reply phoneLogin(const Received& request);
    Reply resetPassword(const Received& request);
    Reply realNameCheck(const Received& request);
    static Reply onlineTime(const Received& request);
    static Reply loginNotice(const Received& request);

    test::FakePlatformServer& m_server;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_passwords;
    std::set<std::string> m_askRealName;  // until the account gave its real name
    // The accounts that gave their real names: the Mine page shows them verified. New accounts
    // have not until they fill in the real-name form.
    std::set<std::string> m_realNames;
    long m_nameSeed = 1;
    DemoSubAccounts m_subAccounts;
    DemoCoupons m_coupons;  // before the payments and the user centre, which read it
    DemoRecords m_records;  // before the payments, which write it
    DemoPayments m_payments;
    DemoCoinTopUps m_coinTopUps;
    DemoUserCentre m_userCentre;
    DemoMessages m_messages;
    DemoActivities m_activities;
    DemoStrategy m_strategy;
    DemoBookings m_bookings;
};

}  // namespace tavix::demo
