#include "tools/tavix-demo-servers/DemoOperator.h"

#include "tools/tavix-demo-servers/DemoGiftPacks.h"
#include "tools/tavix-demo-servers/DemoRecharge.h"
#include "tools/tavix-demo-servers/DemoTurntables.h"

namespace tavix::demo {

DemoOperator::DemoOperator(test::FakeOperatorServer& server, test::FakePlatformServer& pictures)
    : m_giftPacks(std::make_unique<DemoGiftPacks>(server, pictures)),
      m_recharge(std::make_unique<DemoRecharge>(server)),
      m_turntables(std::make_unique<DemoTurntables>(server, pictures)) {}

DemoOperator::~DemoOperator() = default;

}  // namespace tavix::demo
