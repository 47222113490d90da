#pragma once

#include <functional>
#include <string>

#include "oskit/foundation/Value.h"

class GameServiceChannel;

namespace oskit::ui {
class View;
}

// The one gift order and payment service of the process: it registers a pack order on the game
// operator's server and, when the caller asks with the reply in hand, hands the created order to
// the channel SDK's payment. The payment's result does not come back here: the shell posts it as
// "creatOrderCallBack". Main thread only.
class Biz {
public:
    // Gets the whole reply of an order the server accepted.
    using Success = std::function<void(const oskit::Value& reply)>;
    // Gets the whole reply of an order the server refused, or a null value when no usable reply
    // came (the transport failed, or the created order is not the one asked for).
    using Failure = std::function<void(const oskit::Value& reply)>;

    // The fixed game order id every gift order carries; the server's "orderid" is the real one.
    static constexpr long long kFixedCpOrderId = 1661409166119LL;

    static Biz& sharedInstance();

    // Orders one pack: the activity, goods and amount values go out unchanged, `subids` is the
    // "[a,b,c]" text of a three-item pack's choices or "". `toView` is accepted and not used.
    // Exactly one of the two runs, once: `tsuccess` for a reply whose code text is "1" and whose
    // order is the one asked for, `failue` otherwise.
    void doGiftorider(const oskit::Value& activityId, const oskit::Value& goodsId, const oskit::Value& amount,
                      const std::string& subids, oskit::ui::View* toView, Success tsuccess, Failure failue);
    // Starts the channel's payment of an accepted order from its reply's "data": the role fields,
    // the goods, the server's order id and the exact amount. The channel's result: 0 when the
    // payment started; -1 without paying when the amount is not money, the order has no usable id
    // or the order is free (a free order is claimed: its goods and amount were never checked).
    int giftPay(const oskit::Value& reply);

    // The order body: the fifteen keys, a role field never stored left out.
    static oskit::Value orderBody(const oskit::Value& activityId, const oskit::Value& goodsId,
                                  const oskit::Value& amount, const std::string& subids);

    // The channel the payments go to (null: the process's own channel SDK). Tests.
    void setChannel(GameServiceChannel* channel) { m_channel = channel; }

private:
    Biz() = default;
    GameServiceChannel& channel();

    GameServiceChannel* m_channel = nullptr;
};
