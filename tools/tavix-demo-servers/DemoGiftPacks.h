#pragma once

#include <mutex>
#include <set>
#include <string>

#include "oskit/foundation/Value.h"
#include "tests/support/operator/FakeOperatorServer.h"
#include "tests/support/platform/FakePlatformServer.h"
#include "tools/tavix-demo-servers/DemoPaidOrders.h"

namespace tavix::demo {

// The gift-pack shop's demo: two time-limited packs with their candidate items, a sponsorship pack
// (free: its order is claimed, after which it reads "已领取"), three purchase-limited packs with
// goods lists of different lengths and end times (one in milliseconds), a free gift waiting in the
// chest of each tab (the unlimited-recharge tab's too, which DemoRecharge answers) until it is
// claimed, and goods icons drawn as small pictures. Each purchase-limited pack sells once: when its
// order's payment went through it leaves the list and a further order of it is refused. The state
// lives as long as the server.
class DemoGiftPacks {
public:
    static constexpr const char* kSponsorGoods = "6001";

    // The chests' activity types: the time-limited, sponsorship, purchase-limited and
    // unlimited-recharge tabs'.
    static constexpr long long kRechargeChest = 11;
    static constexpr long long kChestTypes[] = {1, 2, 10, kRechargeChest};

    // Without `paid`, no order is ever paid.
    DemoGiftPacks(test::FakeOperatorServer& server, test::FakePlatformServer& pictures,
                  DemoPaidOrders::OrderPaid paid = {});

    // Whether the chest of activity type `type` still holds its gift (the tabs' "hasgift").
    bool chestHoldsGift(long long type) const;

private:
    using Received = test::FakeOperatorServer::Received;
    using Reply = test::FakeOperatorServer::Reply;
    Reply timeLimited(const Received& request);
    Reply sponsorship(const Received& request);
    Reply purchaseLimited(const Received& request);
    Reply freeGift(const Received& request);
    Reply claimSponsorship(const Received& request);
    Reply order(const Received& request);
    // A goods entry with its drawn icon.
    oskit::Value goods(const std::string& id, const char* name, int count,
                       const std::string& parent = {}) const;
    oskit::Value sponsorContents() const;

    test::FakeOperatorServer& m_server;
    test::FakePlatformServer& m_pictures;
    mutable std::mutex m_mutex;
    std::set<long long> m_chestsClaimed;  // by activity type
    bool m_sponsorClaimed = false;
    DemoPaidOrders m_limitedOrders;  // by purchase-limited activity
    long m_nextOrder = 1;
};

}  // namespace tavix::demo
