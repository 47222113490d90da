#pragma once

#include <functional>
#include <mutex>
#include <set>

#include "oskit/foundation/Value.h"
#include "tests/support/operator/FakeOperatorServer.h"

namespace tavix::demo {

// The unlimited-recharge tab's demo: four recharge items (the first the one to click), a tap report
// that answers an amount from the taps, and reward tiers by online time and by recharge total
// (claimed, claimable and not yet earned) whose claims give extra chances. The state lives as long
// as the server.
class DemoRecharge {
public:
    static constexpr int kActivityId = 99999;

    // `chestHoldsGift` says whether the tab's chest (the shop's, activity type 11) still holds its gift.
    DemoRecharge(test::FakeOperatorServer& server, std::function<bool()> chestHoldsGift);

private:
    using Received = test::FakeOperatorServer::Received;
    using Reply = test::FakeOperatorServer::Reply;
    Reply items(const Received& request);
    Reply report(const Received& request);
    Reply tiers(bool online, const Received& request);
    Reply claim(bool all, const Received& request);
    oskit::Value tierList(bool online, int minutes) const;

    std::function<bool()> m_chestHoldsGift;
    mutable std::mutex m_mutex;
    std::set<int> m_claimedOnline;    // tier values
    std::set<int> m_claimedRecharge;  // tier values
    int m_chances = 1;
};

}  // namespace tavix::demo
