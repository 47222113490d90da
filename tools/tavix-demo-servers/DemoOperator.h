#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tests/support/operator/FakeOperatorServer.h"
#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

class DemoGiftPacks;
class DemoRecharge;
class DemoTurntables;
class DemoPavilion;

// The game operator server's side of the demo beyond the shell's own paths: each overlay's demo
// data scripts its paths on the operator server and serves its pictures from the platform server
// (the operator server takes signed POSTs only). This class only owns them.
class DemoOperator {
public:
    // Whether the payment of the game's order went through (the payment centre's word).
    using OrderPaid = std::function<bool(const std::string& orderId)>;

    // Both servers must outlive this object. Without `paid`, no order is ever paid.
    DemoOperator(test::FakeOperatorServer& server, test::FakePlatformServer& pictures, OrderPaid paid = {});
    ~DemoOperator();
    DemoOperator(const DemoOperator&) = delete;
    DemoOperator& operator=(const DemoOperator&) = delete;

    DemoGiftPacks& giftPacks() { return *m_giftPacks; }

private:
    std::unique_ptr<DemoGiftPacks> m_giftPacks;
    std::unique_ptr<DemoRecharge> m_recharge;
    std::unique_ptr<DemoTurntables> m_turntables;
    std::unique_ptr<DemoPavilion> m_pavilion;
};

}  // namespace tavix::demo
