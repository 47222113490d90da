#pragma once

#include <optional>
#include <string>

#include "oskit/dispatch/RunLoop.h"

namespace tavix::app {

// The demo's stand-in for the payment provider's app: an order handed to the provider asks in a
// small window over the app ("Pay ¥N to the provider?" with Pay and Cancel), and the answer comes
// back to the app the way the provider's app gives it, by URL: 9000 for Pay, 6001 for Cancel.
// Pay first tells the merchant's server on this machine when the order names one (notify_url).
class ProviderConfirm {
public:
    // From now on the provider answers through the confirm window; hand-backs go to `loop`.
    static void install(oskit::RunLoop& loop = oskit::RunLoop::main());
    static void uninstall();

    // What the window asks for an order string.
    static std::string question(const std::string& orderString);
    // The order's "total_amount" as it was written (a decimal text with at most two places);
    // nothing when the order has none or it is no such text.
    static std::optional<std::string> amountOf(const std::string& orderString);
    // The order's "notify_url", where a paid order is told to the merchant before the answer goes
    // back: only a plain-HTTP address on this machine; nothing otherwise.
    static std::optional<std::string> notifyUrlOf(const std::string& orderString);
    // A field of the order string, percent-decoded and unquoted; nothing when absent or undecodable.
    static std::optional<std::string> fieldOf(const std::string& orderString, const std::string& name);

    static constexpr const char* kLoopbackOrigin = "http://127.0.0.1:";

    static constexpr const char* kPay = "Pay";
    static constexpr const char* kCancel = "Cancel";
};

}  // namespace tavix::app
