#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/Value.h"

// The payment provider's app-payment component (an outside component). There is no provider app
// on this platform: an order handed over is recorded, and the provider's answer comes back the
// way the provider's app would give it, through the application's URL entry
// ("<scheme>://safepay?resultStatus=9000&memo=...&result=<order>"), which the SDK front passes to
// processOrderWithPaymentResult. Tests (and a demo) make the provider answer with answer().
class ProviderAppPayment {
public:
    // The provider's result: "resultStatus" ("9000" paid, "6001" cancelled, else failed), "memo",
    // and "result", the order text it was about.
    using Completion = std::function<void(const oskit::Value& result)>;

    struct Order {
        std::string orderString;
        // The application's callback URL scheme.
        std::string scheme;
    };

    static ProviderAppPayment& defaultService();

    // Hands the signed order to the provider's app. The completion is the provider's own road for
    // when its app is missing; here the app's answer always comes by URL, so it is not called.
    void payOrder(const std::string& orderString, const std::string& fromScheme, Completion completion);
    // Reads the provider's answer out of the URL it returned with; nothing when the URL carries
    // no "resultStatus" (or its query is malformed).
    void processOrderWithPaymentResult(const std::string& url, Completion completion);

    // --- hooks of the stand-in
    std::vector<Order> orders() const;
    // Called with each order as it is handed over (a demo may answer at once).
    void setResponder(std::function<void(const Order&)> responder);
    // The provider's app finishes the last order with `resultStatus`: its URL is handed back to the
    // application on `loop`. False when no order was handed over.
    bool answer(const std::string& resultStatus, const std::string& memo = {},
                oskit::RunLoop& loop = oskit::RunLoop::main());
    // The URL by which the provider's app returns for `order`.
    static std::string handBackURL(const Order& order, const std::string& resultStatus, const std::string& memo);
    void reset();

private:
    mutable std::mutex m_mutex;
    std::vector<Order> m_orders;
    std::function<void(const Order&)> m_responder;
};
