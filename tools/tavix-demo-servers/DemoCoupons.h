#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The platform server's side of the coupon centre: the game's coupons (the first kPreClaimed already
// claimed by every account), claiming one or all of them, and the account's own coupons by status
// ("1" usable: its claimed coupons first, "2" used, "0" no longer usable), kPerPage to a page.
// Claims are kept per account for as long as the server runs.
class DemoCoupons {
public:
    static constexpr int kCoupons = 6;
    static constexpr int kPreClaimed = 2;
    static constexpr int kPerPage = 5;

    explicit DemoCoupons(test::FakePlatformServer& server);

private:
    using Received = test::FakePlatformServer::Received;
    using Reply = test::FakePlatformServer::Reply;
    Reply list(const Received& request);
    Reply claimOne(const Received& request);
    Reply claimAll(const Received& request);
    Reply mine(const Received& request);
    // The account's claimed coupon numbers; the caller holds the lock.
    std::set<int>& claimedBy(const std::string& user);

    std::mutex m_mutex;
    std::map<std::string, std::set<int>> m_claimed;
};

}  // namespace tavix::demo
