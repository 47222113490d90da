#pragma once

#include <memory>
#include <string>

#include "tests/support/TestHttpServer.h"
#include "tests/support/operator/FakeOperatorServer.h"
#include "tests/support/platform/FakePlatformServer.h"
#include "tools/tavix-demo-servers/DemoOperator.h"
#include "tools/tavix-demo-servers/DemoPlatform.h"

namespace tavix::demo {

// Where the app finds the demo's servers.
struct DemoOrigins {
    std::string startPage;
    std::string operatorServer;
    std::string platformServer;
    std::string channelServer;
    // The customer-service chat page (on the platform server).
    std::string chatPage;
};

// The servers a person needs to try the whole app on one machine, all on 127.0.0.1: the game's
// start page (a game folder served under the start page's path), and the fake game operator,
// platform and channel servers of the tests with demo accounts and coins.
class DemoServers {
public:
    DemoServers();
    ~DemoServers();
    DemoServers(const DemoServers&) = delete;
    DemoServers& operator=(const DemoServers&) = delete;

    // Serves `gameFolder` (its "qyios.html" is the start page) and starts the servers; false, with
    // the reason in `error`, when one cannot start.
    bool start(const std::string& gameFolder, std::string& error);
    void stop();

    DemoOrigins origins() const;
    // tavix-app's arguments for these origins.
    std::string appArguments() const;

    test::FakePlatformServer& platform() { return *m_platform; }
    DemoPlatform& demoPlatform() { return *m_demoPlatform; }
    test::FakeOperatorServer& operatorServer() { return *m_operator; }
    DemoOperator& demoOperator() { return *m_demoOperator; }

    // The operator server's demo account for the direct login view.
    static constexpr const char* kOperatorUser = "demo01";
    static constexpr const char* kOperatorPassword = "demo123";

    // The start page's path on its server.
    static constexpr const char* kStartPath = "/vorat5_bt6/qyios.html";

private:
    test::TestHttpServer m_pages;
    std::unique_ptr<test::FakePlatformServer> m_platform;
    std::unique_ptr<test::FakeOperatorServer> m_operator;
    std::unique_ptr<DemoPlatform> m_demoPlatform;
    std::unique_ptr<DemoOperator> m_demoOperator;
};

}  // namespace tavix::demo
