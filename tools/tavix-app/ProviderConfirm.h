#pragma once

#include <optional>
#include <string>

#include "oskit/dispatch/RunLoop.h"

namespace tavix::app {

// The demo's stand-in for the payment provider's app: an order handed to the provider asks in a
// small window over the app ("Pay ¥N to the provider?" with Pay and Cancel), and the answer comes
// back to the app the way the provider's app gives it, by URL: 9000 for Pay, 6001 for Cancel.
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

    static constexpr const char* kPay = "Pay";
    static constexpr const char* kCancel = "Cancel";
};

}  // namespace tavix::app
