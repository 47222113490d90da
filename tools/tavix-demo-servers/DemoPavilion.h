#pragma once

#include <mutex>
#include <set>

#include "tests/support/operator/FakeOperatorServer.h"
#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The resource pavilion's demo: three resource activities (one to buy, one bought and waiting for
// its claim, one ended and free to order), their goods with drawn icons, and two sponsor
// privileges with different ends. Claims are remembered, so a claimed gift then reads as claimed.
// The gift order answers the pavilion's free activity as free and hands every other order to the
// answer scripted before (the shop's). The state lives as long as the server.
class DemoPavilion {
public:
    DemoPavilion(test::FakeOperatorServer& server, test::FakePlatformServer& pictures);

private:
    using Received = test::FakeOperatorServer::Received;
    using Reply = test::FakeOperatorServer::Reply;

    Reply list(const Received& request) const;
    Reply info(const Received& request) const;
    Reply receive(const Received& request);
    Reply privileges(const Received& request) const;
    Reply order(const Received& request, const test::FakeOperatorServer::Handler& others);
    oskit::Value goods(int id, const char* name, int count, const char* price) const;

    test::FakePlatformServer& m_pictures;
    mutable std::mutex m_mutex;
    std::set<int> m_claimed;
    long m_nextOrder = 1;
};

}  // namespace tavix::demo
