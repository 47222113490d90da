#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "oskit/foundation/Value.h"

// The order the payment centre pays: one at a time, process-wide. Amounts are decimal texts;
// `money` stays as the game handed it in. The order ends with exactly one result to its caller:
// the first of succeed() and fail() answers it, anything later is dropped.
struct DVPendingOrder {
    using Success = std::function<void(const std::string& message, const std::string& money)>;
    using Failure =
        std::function<void(const std::string& message, const std::string& code, const std::string& money)>;

    std::string roleId;
    std::string serverId;
    std::string money;
    std::string moneyAfterCoupon;
    std::string realMoney;
    std::string cpExtend;
    std::string productName;
    std::string productDesc;
    // The chosen coupon's id; absent without a coupon (or for a coupon that has none).
    oskit::Value couponId;
    Success success;
    Failure failure;
    // Which opening of the payment centre this order is (each opening numbers a new one; 0 none).
    std::uint64_t serial = 0;
    // The number of the order request in flight (made by the client for each request, sent where
    // the road's layout has an order number); empty when none is. Only the reply to that request
    // counts, once.
    std::string requestInFlight;
    // The request in flight is a balance order: the server settles it on the spot, so its reply,
    // not the screen, gives the order's result.
    bool settledByReply = false;
    // Its centre went away without being closed.
    bool centreGone = false;

    bool answered() const { return m_answered; }
    // The order was opened and has not had its result yet.
    bool awaitsResult() const { return serial != 0 && !m_answered; }
    // Marks the request `number` answered; false (with a log line) when it is not the one in flight,
    // so its reply is no result of this order.
    bool takeReply(const std::string& number);

    // The caller's blocks; false (and nothing called) when the order had its result already.
    bool succeed(const std::string& message);
    bool fail(const std::string& message, const std::string& code);

private:
    bool answer();

    bool m_answered = false;
};
