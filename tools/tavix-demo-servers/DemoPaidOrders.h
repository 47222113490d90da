#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace tavix::demo {

// What the demo's shops remember of their paid orders: an item counts as bought once the payment
// centre took its order's payment, never at the order itself (a cancelled payment leaves it to buy).
// Not locked: its owner calls it under its own lock.
class DemoPaidOrders {
public:
    // Whether the payment of the game's order `orderId` went through.
    using OrderPaid = std::function<bool(const std::string& orderId)>;

    // Without `paid`, no order is ever paid.
    explicit DemoPaidOrders(OrderPaid paid) : m_paid(std::move(paid)) {}

    // The game's order `orderId` was made for `item` and waits for its payment.
    void ordered(const std::string& orderId, int item) { m_unpaid.emplace(orderId, item); }
    // Whether an order of `item` was paid.
    bool bought(int item);

private:
    const OrderPaid m_paid;
    std::map<std::string, int> m_unpaid;  // order id -> item
    std::set<int> m_bought;
};

}  // namespace tavix::demo
