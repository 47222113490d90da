#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The platform server's side of the demo: accounts that log in with their password (no notice, no
// real-name form, one sub-account each) and pay in the payment centre with their platform coins,
// which the payments use up.
class DemoPlatform {
public:
    struct Account {
        std::string userName;
        std::string password;
        long coins;  // platform coins, 10 to the yuan
    };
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

    test::FakePlatformServer& m_server;
    mutable std::mutex m_mutex;
    std::map<std::string, long> m_coins;
    long m_orders = 0;
};

}  // namespace tavix::demo
