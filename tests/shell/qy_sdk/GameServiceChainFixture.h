#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/shell/qy_sdk/GameServiceFixture.h"
#include "tests/shell/qy_sdk/QySdkTestFixture.h"

namespace gameservice_test {

// The end-to-end tests' client: the process's own operator client on the main run loop, a network
// that is reachable from the start, a counter, and the callbacks the test listens for.
class GameServiceChainFixture : public QySdkTest {
protected:
    // Starts the client over `center` and `channel` (the process's own where null) and hears each
    // of `callbacks` on that centre into `heard`.
    void startClient(oskit::NotificationCenter* center, GameServiceChannel* channel,
                     std::initializer_list<const char*> callbacks) {
        auto source = std::make_unique<oskit::net::FakeReachabilitySource>(
            oskit::RunLoop::main(), oskit::net::kReachabilityReachable);
        monitor =
            std::make_unique<oskit::net::ReachabilityMonitor>(oskit::RunLoop::main(), std::move(source));
        client = std::make_unique<StatisticsSDKAPI>(
            StatisticsSDKAPI::Environment{center, channel, nullptr, monitor.get(), &counter});
        oskit::NotificationCenter& heardOn = center ? *center : oskit::NotificationCenter::defaultCenter();
        for (const char* name : callbacks) {
            observations.push_back(heardOn.observe(
                name, nullptr, [this, name = std::string(name)](const oskit::Notification& notification) {
                    heard[name].push_back(notification.userInfo);
                }));
        }
    }
    // Before the centre the client was given goes away.
    void stopClient() {
        observations.clear();
        client.reset();
        monitor.reset();
    }

    std::unique_ptr<oskit::net::ReachabilityMonitor> monitor;
    timer counter{oskit::RunLoop::main()};
    std::unique_ptr<StatisticsSDKAPI> client;
    std::map<std::string, std::vector<Value>> heard;
    std::vector<oskit::NotificationCenter::Observation> observations;
};

}  // namespace gameservice_test
