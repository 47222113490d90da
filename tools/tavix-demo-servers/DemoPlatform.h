#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The platform server's side of the demo: accounts that log in with their password (no notice, no
// real-name form, one sub-account each) and pay in the payment centre with their platform coins,
// which the payments use up; the online-time report (one account's day of play is used up, so its
// game is covered two minutes after the login) and the customer-service page the floating button
// opens.
class DemoPlatform {
public:
    struct Account {
        std::string userName;
        std::string password;
        long coins;  // platform coins, 10 to the yuan
        // A minor whose day of play is used up: the online-time report answers with the limit.
        bool dayUsedUp = false;
    };
    static constexpr const char* kDayUsedUpMessage = "今日游戏时间已用完";
    static const std::vector<Account>& accounts();

    // Scripts `server`'s login and payment paths; the server must outlive this object.
    explicit DemoPlatform(test::FakePlatformServer& server);

    long coinsOf(const std::string& userName) const;

private:
    using Received = test::FakePlatformServer::Received;
    using Reply = test::FakePlatformServer::Reply;
    Reply passwordLogin(const Received& request);
    Reply payWays(const Received& request);
    Reply coinOrder(const Received& request);
    static Reply onlineTime(const Received& request);

    test::FakePlatformServer& m_server;
    mutable std::mutex m_mutex;
    std::map<std::string, long> m_coins;
    long m_orders = 0;
};

}  // namespace tavix::demo
