#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/Value.h"

// A gift shop's hold on payment results. While the shop is open it hears every result; once closed
// it hears only the results of orders it paid itself, once each, and keeps the shop alive for them
// (at most kTimeout), then lets go. Without this a closed shop would act on everybody's payments,
// or vanish before its own order's result came. The wait is a delayed block on the key window's
// loop that holds the shop: a loop that ends first (its window went) takes the shop with it rather
// than leaving it listening with no way to let go. Main thread only.
class GiftOrderResults {
public:
    // How long a closed shop waits for its orders' results.
    static constexpr double kTimeout = 30 * 60;
    using Handler = std::function<void(const oskit::Value& userInfo)>;

    GiftOrderResults() = default;
    GiftOrderResults(const GiftOrderResults&) = delete;
    GiftOrderResults& operator=(const GiftOrderResults&) = delete;

    // Starts hearing "creatOrderCallBack" for `owner`, the shop (which holds this object); `handler`
    // gets each result the shop should act on.
    void observe(std::weak_ptr<void> owner, Handler handler);
    bool isObserving() const { return m_observation.has_value(); }
    bool isClosed() const { return m_closed; }

    // Starts the payment of an accepted order reply through Biz and remembers the order until its
    // result comes.
    void pay(const oskit::Value& reply);
    // The shop was closed: it waits for its paid orders, or lets go at once.
    void close();

private:
    void startObserving();
    void deliver(const oskit::Value& userInfo);
    void waitForResults();
    void letGo();

    std::weak_ptr<void> m_owner;
    Handler m_handler;
    std::optional<oskit::NotificationCenter::Observation> m_observation;
    bool m_closed = false;
    // The server's ids of the orders whose payments started.
    std::vector<std::string> m_paidOrders;
    // Set while a closed shop waits; its block holds the shop.
    oskit::LoopTimer m_wait;
};
