#include "overlays/gift_pack/GiftOrderResults.h"

#include <algorithm>

#include "oskit/ui/Window.h"
#include "overlays/gift_pack/Biz.h"
#include "shell/qy_sdk/ShellNotifications.h"

using oskit::Value;

void GiftOrderResults::observe(std::weak_ptr<void> owner, Handler handler) {
    m_owner = std::move(owner);
    m_handler = std::move(handler);
    startObserving();
}

void GiftOrderResults::startObserving() {
    if (m_observation || !m_handler) {
        return;
    }
    std::weak_ptr<void> owner = m_owner;
    m_observation = oskit::NotificationCenter::defaultCenter().observe(
        ShellNotification::kCreatOrderCallBack, nullptr, [this, owner](const oskit::Notification& note) {
            // This object lives inside its owner.
            if (auto alive = owner.lock()) {
                deliver(note.userInfo);
            }
        });
}

void GiftOrderResults::deliver(const Value& userInfo) {
    if (m_closed) {
        const Value& id = userInfo["cpOrderID"];
        if (id.isAbsent() || id.isNull()) {
            return;
        }
        auto found = std::find(m_paidOrders.begin(), m_paidOrders.end(), id.description());
        if (found == m_paidOrders.end()) {
            return;
        }
        m_paidOrders.erase(found);
    }
    m_handler(userInfo);
    if (m_closed && m_paidOrders.empty()) {
        letGo();
    }
}

void GiftOrderResults::pay(const Value& reply) {
    const Value& id = reply["data"]["orderid"];
    if (id.isAbsent() || id.isNull()) {
        // Its result could not be told from another's: paid, but not waited for.
        Biz::sharedInstance().giftPay(reply);
        return;
    }
    const std::string orderId = id.description();
    m_paidOrders.push_back(orderId);
    if (m_closed) {
        waitForResults();
    }
    if (Biz::sharedInstance().giftPay(reply) != 0) {
        // No payment started, so no result will come for it.
        auto found = std::find(m_paidOrders.begin(), m_paidOrders.end(), orderId);
        if (found != m_paidOrders.end()) {
            m_paidOrders.erase(found);
        }
        if (m_closed && m_paidOrders.empty()) {
            letGo();
        }
    }
}

void GiftOrderResults::close() {
    m_closed = true;
    if (m_paidOrders.empty()) {
        letGo();
    } else {
        waitForResults();
    }
}

void GiftOrderResults::waitForResults() {
    startObserving();
    if (m_wait.active()) {
        return;
    }
    std::shared_ptr<void> keep = m_owner.lock();
    if (!keep) {
        return;
    }
    oskit::ui::Window* window = oskit::ui::Window::keyWindow();
    oskit::RunLoop& loop = window ? window->runLoop() : oskit::RunLoop::main();
    m_wait.postDelayed(loop, kTimeout, [this, keep] {
        m_wait.ran();
        letGo();
    });
}

void GiftOrderResults::letGo() {
    m_observation.reset();
    m_paidOrders.clear();
    oskit::RunLoop* loop = m_wait.loop();
    if (!m_wait.active() || !loop) {
        // Not waiting, or the wait's own block is running and lets go of the shop when it ends.
        m_wait.cancel();
        return;
    }
    // Released after this turn: the caller may be running inside the shop.
    std::shared_ptr<void> keep = m_owner.lock();
    m_wait.cancel();
    loop->post([keep] {});
}
