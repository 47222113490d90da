#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "tests/support/operator/FakeOperatorServer.h"
#include "tests/support/platform/FakePlatformServer.h"
#include "tools/tavix-demo-servers/DemoPaidOrders.h"

namespace tavix::demo {

// The resource pavilion's demo: three resource activities (one to buy, one bought and waiting for
// its claim, one ended and free to order), their goods with drawn icons, and two sponsor
// privileges with different ends. A claim grants the goods the activity or privilege shows (its
// main goods and its sublist). Purchases and claims are remembered: an activity whose order's payment
// went through reads as bought from then on (an order whose payment was cancelled leaves it to buy)
// and a claimed one as claimed. The gift order answers the pavilion's free activity as free and hands
// every other order to the answer scripted before (the shop's). The state lives as long as the
// server.
class DemoPavilion {
public:
    using OrderPaid = DemoPaidOrders::OrderPaid;

    // Without `paid`, no order is ever paid.
    DemoPavilion(test::FakeOperatorServer& server, test::FakePlatformServer& pictures, OrderPaid paid);

private:
    using Received = test::FakeOperatorServer::Received;
    using Reply = test::FakeOperatorServer::Reply;

    Reply list(const Received& request) const;
    Reply info(const Received& request);
    Reply receive(const Received& request);
    Reply privileges(const Received& request);
    Reply order(const Received& request, const test::FakeOperatorServer::Handler& others);
    oskit::Value goods(int id, const char* name, int count, const char* price) const;
    // What activity or privilege `id` holds: its main goods first, then its sublist; none for an
    // unknown id.
    struct Contents {
        oskit::Value rootlist;
        oskit::Value sublist;
    };
    std::optional<Contents> contents(int id) const;
    // Whether `id` was bought (at its start, or by a paid order here) or claimed. Locked by the caller.
    int isBuy(int id, int atStart);
    bool claimed(int id) const { return m_claimed.count(id) != 0; }

    test::FakePlatformServer& m_pictures;
    mutable std::mutex m_mutex;
    std::set<int> m_claimed;
    DemoPaidOrders m_orders;  // by activity or privilege
    long m_nextOrder = 1;
};

}  // namespace tavix::demo
