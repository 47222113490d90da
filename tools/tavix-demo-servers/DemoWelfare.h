#pragma once

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The demo platform's welfare page (a rebate, five VIP levels and a long welfare text) and its two
// pages of server openings.
class DemoWelfare {
public:
    // Scripts `server`'s paths.
    static void serve(test::FakePlatformServer& server);

private:
    using Received = test::FakePlatformServer::Received;
    using Reply = test::FakePlatformServer::Reply;
    static Reply welfare(const Received& request);
    static Reply servers(const Received& request);
};

}  // namespace tavix::demo
