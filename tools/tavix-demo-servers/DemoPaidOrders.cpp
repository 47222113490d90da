#include "tools/tavix-demo-servers/DemoPaidOrders.h"

namespace tavix::demo {

bool DemoPaidOrders::bought(int item) {
    // A paid order is remembered as bought; its payment is not asked about again.
    for (auto order = m_unpaid.begin(); m_paid && order != m_unpaid.end();) {
        if (m_paid(order->first)) {
            m_bought.insert(order->second);
            order = m_unpaid.erase(order);
        } else {
            ++order;
        }
    }
    return m_bought.count(item) != 0;
}

}  // namespace tavix::demo
