/*
 * Keeps one payment result per order: takeReply accepts only the reply to the request recorded as
 * in flight, and succeed and fail both go through answer, so whichever runs first calls the
 * caller's block and every later call returns false.
 */
#include "platform_sdk/core/DVPendingOrder.h"

#include "oskit/foundation/Log.h"

bool DVPendingOrder::takeReply(const std::string& number) {
    // An empty number never matches, so a reply that arrives while no request is in flight
    // (requestInFlight empty too) is dropped.
    if (number.empty() || number != requestInFlight) {
        oskit::nsLogDebug(
            "A reply to an order request that is not in flight is no payment result and is dropped");
        return false;
    }
    // Clearing both lets the next request start and means no balance order is in flight any more.
    requestInFlight.clear();
    settledByReply = false;
    return true;
}

bool DVPendingOrder::answer() {
    if (m_answered) {
        oskit::nsLogDebug("A further result of an order that had its result is dropped");
        return false;
    }
    // Set before any block runs, so a block that calls succeed or fail again is dropped.
    m_answered = true;
    return true;
}

bool DVPendingOrder::succeed(const std::string& message) {
    if (!answer()) {
        return false;
    }
    // Copies: the block may open the next order, which replaces this one.
    const Success block = success;
    const std::string amount = money;
    if (block) {
        block(message, amount);
    }
    return true;
}

bool DVPendingOrder::fail(const std::string& message, const std::string& code) {
    if (!answer()) {
        return false;
    }
    const Failure block = failure;
    const std::string amount = money;
    if (block) {
        block(message, code, amount);
    }
    return true;
}
