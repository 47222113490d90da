/*
 * Runs one buy-or-claim at a time. A private State holds the hooks and the pending flag. The
 * pavilion owns that State through a shared pointer, and the two reply blocks hold only weak
 * pointers to it. So a reply that arrives after the pavilion is gone does nothing. Both reply
 * paths clear the pending flag before they call any hook.
 */
#include "overlays/resource_pavilion/PavilionPurchase.h"

#include <optional>
#include <utility>

#include "oskit/foundation/Log.h"
#include "oskit/foundation/NumberFormatter.h"
#include "overlays/gift_pack/Biz.h"

using oskit::Value;

// Kept apart from the object so the reply blocks can test whether the pavilion still lives.
// `pending` is true from the moment an order is sent until either reply block runs.
struct PavilionPurchase::State {
    Hooks hooks;
    bool pending = false;
};

namespace {

// The server's own reason when it gave one, else the general one.
std::string refusalText(const Value& reply) {
    // A missing, non-text or empty "msg" falls back to kServerError.
    const Value& msg = reply["msg"];
    if (msg.isString() && !msg.string().empty()) {
        return msg.string();
    }
    return PavilionPurchase::kServerError;
}

}  // namespace

PavilionPurchase::PavilionPurchase(Hooks hooks) : m_state(std::make_shared<State>()) {
    m_state->hooks = std::move(hooks);
}

PavilionPurchase::~PavilionPurchase() = default;

std::string PavilionPurchase::amountText(const Value& price) {
    // Built once and reused for every call. If the formatter cannot read the text, the optional is
    // empty and the result is "0.000".
    static const oskit::NumberFormatter formatter("0.000");
    // A number is passed on as its description rather than as a float, so its digits reach the
    // formatter unchanged.
    const std::string text = price.isString() ? price.string() : price.description();
    return formatter.stringFromDecimalText(text).value_or("0.000");
}

bool PavilionPurchase::pending() const {
    return m_state->pending;
}

bool PavilionPurchase::buyOrClaim(const ZztqModel& privilege, std::function<void()> claim) {
    // isBuy() is an integer, and any nonzero value counts as bought.
    const bool bought = privilege.isBuy() != 0;
    const std::optional<Value> root = privilege.mainGoods();
    // A privilege that is bought but has no main goods still reaches the claim, with empty goods
    // id and price.
    if (!bought && !root) {
        return false;
    }
    // The integer id is sent as its decimal text, so 301 goes out as "301".
    const Value goodsId = root ? Value(std::to_string((*root)["goodsid"].intValue())) : Value();
    const Value price = root ? (*root)["price"] : Value();
    return buyOrClaim(bought, privilege.activity_id, goodsId, price, std::move(claim));
}

bool PavilionPurchase::buyOrClaim(bool bought, const Value& activityId, const Value& goodsId, const Value& amount,
                                  std::function<void()> claim) {
    if (bought) {
        claim();
        return true;
    }
    // This test comes after the bought branch, so a claim still runs while an order is on its way.
    if (m_state->pending) {
        oskit::nsLogText("pavilion: an order is on its way; this tap orders nothing");
        return false;
    }
    // Set before the request goes out, so a second tap during the round trip is refused at the
    // test above.
    m_state->pending = true;
    // The blocks reach the pavilion through the state, which dies with it.
    std::weak_ptr<State> weak = m_state;
    Biz::sharedInstance().doGiftorider(
        activityId, goodsId, amount, "", nullptr,
        [weak, claim = std::move(claim)](const Value& reply) {
            auto state = weak.lock();
            if (!state) {
                return;
            }
            // Cleared before any hook runs, so a hook may place the next order.
            state->pending = false;
            // The order counts as free only when is_free's description is exactly "1". Anything
            // else, including an absent member, goes on to payment.
            if (reply["data"]["is_free"].description() == "1") {
                claim();
                return;
            }
            // A nonzero result from giftPay means no payment started.
            if (Biz::sharedInstance().giftPay(reply) != 0) {
                // No payment started, so no result will come: the pavilion stays for another try.
                if (state->hooks.failed) {
                    state->hooks.failed(kPaymentNotStarted);
                }
                return;
            }
            if (state->hooks.handedOver) {
                state->hooks.handedOver();
            }
        },
        [weak](const Value& reply) {
            auto state = weak.lock();
            if (!state) {
                return;
            }
            state->pending = false;
            if (state->hooks.failed) {
                state->hooks.failed(refusalText(reply));
            }
        });
    // True means an order went out, not that it succeeded. The outcome comes later through claim
    // or a hook.
    return true;
}
