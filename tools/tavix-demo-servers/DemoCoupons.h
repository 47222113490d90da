#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The demo's one book of coupons: the game's coupons, which an account has claimed (in the user
// centre's coupon centre) and which it has used (in the payment centre). The coupon centre, "my
// coupons", the payment centre's coupon choice and the Mine page's coupon total all read it, so
// they agree. Accounts named at start begin with the first kPreClaimed claimed; every other account
// claims its own. kPerPage rows to a page of "my coupons".
class DemoCoupons {
public:
    struct Coupon {
        int cid;
        const char* name;
        long least;  // whole yuan: the order amount from which it applies
        long money;  // whole yuan off
    };
    static constexpr int kCoupons = 6;
    static constexpr int kPreClaimed = 2;
    static constexpr int kPerPage = 5;
    static constexpr const char* kGameName = "星之收集";
    static constexpr const char* kEndTime = "2027-01-31";

    // The game's coupons, by cid from 1.
    static const Coupon (&coupons())[kCoupons];

    DemoCoupons(test::FakePlatformServer& server, std::set<std::string> preClaimed);

    // The account's claimed coupons it has not used, by cid.
    std::vector<Coupon> usableOf(const std::string& user);
    // Uses a usable coupon (given as its cid's text) at once; false when it is not usable.
    bool use(const std::string& user, const std::string& cid);
    // Uses it once the payment page or the provider confirmed `order` (a later look settles it);
    // false when the coupon is not usable now.
    bool useWhenPaid(const std::string& user, const std::string& cid, const std::string& order);

private:
    using Received = test::FakePlatformServer::Received;
    using Reply = test::FakePlatformServer::Reply;
    Reply list(const Received& request);
    Reply claimOne(const Received& request);
    Reply claimAll(const Received& request);
    Reply mine(const Received& request);
    // The caller holds the lock for these.
    std::set<int>& claimedBy(const std::string& user);
    void settlePaidOrders();
    int usableCid(const std::string& user, const std::string& cid);

    test::FakePlatformServer& m_server;
    const std::set<std::string> m_preClaimed;
    std::mutex m_mutex;
    std::map<std::string, std::set<int>> m_claimed;
    std::map<std::string, std::set<int>> m_used;
    // Orders paying with a coupon, waiting for their payment: order -> (user, cid).
    std::map<std::string, std::pair<std::string, int>> m_waiting;
};

}  // namespace tavix::demo
