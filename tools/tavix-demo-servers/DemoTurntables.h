#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "oskit/foundation/Value.h"
#include "tests/support/operator/FakeOperatorServer.h"
#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The pavilion's two lucky-draw wheels: eight prizes each with their odds and drawn icons, a few
// welfare draws and more super draws that go down with every draw (a draw of more than is left is
// refused), the latest winners, and the super wheel's chest that fills with the draws and pays out
// once full. The state lives as long as the server.
class DemoTurntables {
public:
    static constexpr std::int32_t kWelfareActivity = 501;
    static constexpr std::int32_t kSuperActivity = 502;
    static constexpr std::int32_t kChestTarget = 30;

    DemoTurntables(test::FakeOperatorServer& server, test::FakePlatformServer& pictures);

private:
    using Received = test::FakeOperatorServer::Received;
    using Reply = test::FakeOperatorServer::Reply;
    struct Wheel {
        const char* prefix;
        std::int32_t activity;
        std::int32_t left;
        std::deque<std::string> winners;
        std::uint32_t nextPrize = 0;
    };
    Reply info(Wheel& wheel, bool chest);
    Reply play(Wheel& wheel, const Received& request, bool chest);
    Reply claimChest();
    oskit::Value prizeList() const;
    oskit::Value won(std::size_t prize, int count) const;

    test::FakeOperatorServer& m_server;
    test::FakePlatformServer& m_pictures;
    mutable std::mutex m_mutex;
    Wheel m_welfare{"福利", kWelfareActivity, 3, {}};
    Wheel m_super{"超级", kSuperActivity, 10, {}};
    std::int32_t m_played = 27;
};

}  // namespace tavix::demo
