/*
 * Builds each overlay's demo handlers on the operator server and then serves the goods pictures.
 * Members are built in declaration order, and that order is needed: the recharge callback asks the
 * gift packs about their recharge chest. The pavilion is built last, so it can pick up the order
 * answer scripted before it and take `paid` by move after the gift packs copied it.
 */
#include "tools/tavix-demo-servers/DemoOperator.h"

#include <utility>

#include "tools/tavix-demo-servers/DemoGiftPacks.h"
#include "tools/tavix-demo-servers/DemoGoods.h"
#include "tools/tavix-demo-servers/DemoPavilion.h"
#include "tools/tavix-demo-servers/DemoRecharge.h"
#include "tools/tavix-demo-servers/DemoTurntables.h"

namespace tavix::demo {

DemoOperator::DemoOperator(test::FakeOperatorServer& server, test::FakePlatformServer& pictures,
                           OrderPaid paid)
    : m_giftPacks(std::make_unique<DemoGiftPacks>(server, pictures, paid)),
      m_recharge(std::make_unique<DemoRecharge>(
          server, [this] { return m_giftPacks->chestHoldsGift(DemoGiftPacks::kRechargeChest); })),
      m_turntables(std::make_unique<DemoTurntables>(server, pictures)),
      // After the shop: the pavilion's order answer hands the shop's orders on to the shop's.
      m_pavilion(std::make_unique<DemoPavilion>(server, pictures, std::move(paid))) {
    DemoGoods::serve(pictures);
}

DemoOperator::~DemoOperator() = default;

}  // namespace tavix::demo
