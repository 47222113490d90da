#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "tests/support/platform/FakePlatformServer.h"
#include "tools/tavix-demo-servers/DemoPayments.h"

namespace tavix::demo {

// The demo platform's coin balance and its two coin top-ups: in the provider's app, and on the web
// payment page, whose confirmation credits the coins when the balance is next asked for.
class DemoCoinTopUps {
public:
    // Scripts `server`'s paths; the server and the payments must outlive this object.
    DemoCoinTopUps(test::FakePlatformServer& server, DemoPayments& payments);

private:
    using Received = test::FakePlatformServer::Received;
    using Reply = test::FakePlatformServer::Reply;

    Reply balance(const Received& request);
    Reply appTopUp(const Received& request);
    Reply webTopUp(const Received& request);

    test::FakePlatformServer& m_server;
    DemoPayments& m_payments;
    std::mutex m_mutex;
    // Top-ups not credited yet (web page or provider app): order -> (user, coins).
    std::map<std::string, std::pair<std::string, long>> m_webTopUps;
    long m_orders = 0;
};

}  // namespace tavix::demo
