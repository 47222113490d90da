#pragma once

#include <functional>
#include <memory>
#include <string>

#include "oskit/foundation/Value.h"
#include "overlays/resource_pavilion/ZztqModel.h"

// Buying or claiming one pavilion activity or privilege, for both pavilion forms: a bought one is
// claimed at once; otherwise it is ordered through the gift order service with the exact amount
// given, a free order is claimed, any other is handed to the channel's payment and the pavilion
// closes (the payment's result reaches the game through the shell, not the pavilion). One order at
// a time: order taps while an order is on its way do nothing. Every order ends once: claimed, handed
// over, or refused with a message. Replies reach the pavilion only while this object lives.
// Main thread only.
class PavilionPurchase {
public:
    struct Hooks {
        // The payment started: the pavilion closes.
        std::function<void()> handedOver;
        // The order was refused or could not be placed or paid: the text the player sees.
        std::function<void(const std::string& message)> failed;
    };

    // Shown when the server gave no reason of its own.
    static constexpr const char* kServerError = "服务器错误";
    // Shown when the channel did not start the payment of an accepted order.
    static constexpr const char* kPaymentNotStarted = "支付未能开始";

    explicit PavilionPurchase(Hooks hooks);
    ~PavilionPurchase();
    PavilionPurchase(const PavilionPurchase&) = delete;
    PavilionPurchase& operator=(const PavilionPurchase&) = delete;

    // A resource gift's order amount: the price with three decimals, written from the price's own
    // digits (a text or a number as the server sent it), never through a float.
    static std::string amountText(const oskit::Value& price);

    // `bought`: `claim` runs at once (a claim is no order). Otherwise orders `goodsId` of
    // `activityId` for `amount`, each sent unchanged; `claim` runs when the order is free. False
    // when nothing went out because an order is still on its way.
    bool buyOrClaim(bool bought, const oskit::Value& activityId, const oskit::Value& goodsId,
                    const oskit::Value& amount, std::function<void()> claim);
    // A privilege row's button: a bought privilege is claimed; any other is ordered with its main
    // goods' id and that goods' price as the server sent it. One without main goods orders nothing.
    bool buyOrClaim(const ZztqModel& privilege, std::function<void()> claim);
    bool pending() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
