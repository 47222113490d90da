/*
 * Stands in for the payment provider's app. install sets the payment service's responder and a
 * shared HTTP client, and each order handed over is posted to the loop, where ask shows a
 * Pay/Cancel alert. Cancel hands back 6001. Pay first POSTs to the order's loopback notify_url
 * when there is one, then hands back 9000 whether or not that request failed. A window that cannot
 * be shown hands back 4000. uninstall clears both the responder and the client.
 */
#include "tools/tavix-app/ProviderConfirm.h"

#include <memory>

#include "oskit/app/UrlOpener.h"
#include "oskit/foundation/AsciiClass.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/PercentEscape.h"
#include "oskit/net/HttpClient.h"
#include "oskit/ui/AlertController.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVPayMoney.h"
#include "platform_sdk/core/ProviderAppPayment.h"

namespace tavix::app {

namespace {

constexpr const char* kPaid = "9000";
constexpr const char* kCancelled = "6001";
constexpr const char* kFailed = "4000";
// fieldOf scans at most this many '&'-separated fields, so a field past the 64th counts as absent.
constexpr std::size_t kMostFields = 64;
constexpr std::size_t kMostDigits = 12;
// Total time the merchant notify may take before pay gives up on it and hands back anyway.
constexpr double kNotifySeconds = 10;

// Accepts digits with an optional point followed by one or two places. "12", "12.5" and "12.50"
// pass; "", ".5", "12." and "1.234" fail, and so does any whole part longer than twelve digits.
bool isAmountText(const std::string& text) {
    const std::size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string places = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    auto digitsOnly = [](const std::string& part) {
        for (const char c : part) {
            if (!oskit::asciiIsDigit(c)) {
                return false;
            }
        }
        return true;
    };
    return !whole.empty() && whole.size() <= kMostDigits && digitsOnly(whole) && digitsOnly(places) &&
           places.size() <= 2 && (dot == std::string::npos || !places.empty());
}

void handBack(const ProviderAppPayment::Order& order, const char* status, const std::string& memo,
              oskit::RunLoop& loop) {
    oskit::nsLog("The provider's app answers %s", status);
    oskit::UrlOpener::shared().handBack(ProviderAppPayment::handBackURL(order, status, memo), loop);
}

// One client shared by every Pay. It is empty before install and after uninstall, and then pay
// skips the notify and hands back at once.
std::unique_ptr<oskit::net::HttpClient>& notifier() {
    static std::unique_ptr<oskit::net::HttpClient> client;
    return client;
}

// Paid: the provider tells the merchant's server first (as a provider does, before the player
// is back in the app), so the balance the app then asks for has the payment.
void pay(const ProviderAppPayment::Order& order, oskit::RunLoop& loop) {
    const std::optional<std::string> notify = ProviderConfirm::notifyUrlOf(order.orderString);
    if (!notify || !notifier()) {
        handBack(order, kPaid, "", loop);
        return;
    }
    oskit::net::HttpRequest request;
    request.url = *notify;
    request.method = "POST";
    request.totalTimeoutSeconds = kNotifySeconds;
    oskit::RunLoop* target = &loop;
    // The hand-back waits for the notify to finish, error or not, so the merchant has heard of the
    // payment before the app asks for its balance.
    notifier()->dataTask(request, [order, target](oskit::net::HttpClient::Result& result) {
        if (result.error) {
            oskit::nsLog("The provider could not tell the merchant: %s", result.error->description.c_str());
        }
        handBack(order, kPaid, "", *target);
    });
}

void ask(const ProviderAppPayment::Order& order, oskit::RunLoop& loop) {
    oskit::ui::Window* window = oskit::ui::Window::keyWindow();
    // With no key window or no top screen, control falls through to the failure hand-back below.
    oskit::ui::ViewController* top = window ? window->topViewController() : nullptr;
    auto alert = std::make_shared<oskit::ui::AlertController>("Provider", ProviderConfirm::question(order.orderString));
    oskit::RunLoop* target = &loop;
    alert->addAction({ProviderConfirm::kCancel, oskit::ui::AlertActionStyle::Cancel,
                      [order, target](const oskit::ui::AlertAction&) {
                          handBack(order, kCancelled, "cancelled in the provider's app", *target);
                      }});
    alert->addAction({ProviderConfirm::kPay, oskit::ui::AlertActionStyle::Default,
                      [order, target](const oskit::ui::AlertAction&) { pay(order, *target); }});
    // The order still ends with one answer when the window cannot be shown.
    if (!top || !top->present(alert, true)) {
        handBack(order, kFailed, "the provider's app could not be shown", loop);
    }
}

}  // namespace

void ProviderConfirm::install(oskit::RunLoop& loop) {
    notifier() = std::make_unique<oskit::net::HttpClient>(loop, std::string(), "TavixProvider");
    oskit::RunLoop* target = &loop;
    ProviderAppPayment::defaultService().setResponder([target](const ProviderAppPayment::Order& order) {
        // The provider's app comes up after the hand-over, not inside it.
        target->post([order, target] { ask(order, *target); });
    });
}

void ProviderConfirm::uninstall() {
    ProviderAppPayment::defaultService().setResponder(nullptr);
    notifier().reset();
}

std::optional<std::string> ProviderConfirm::fieldOf(const std::string& orderString, const std::string& name) {
    std::size_t start = 0;
    // After the last field, start becomes size()+1, which ends the loop; a trailing '&' yields one
    // more, empty, field. For "a=1&total_amount=%2212.50%22" and "total_amount", the second field
    // matches, decodes to "\"12.50\"" and is unquoted to "12.50".
    for (std::size_t count = 0; start <= orderString.size() && count < kMostFields; ++count) {
        std::size_t end = orderString.find('&', start);
        if (end == std::string::npos) {
            end = orderString.size();
        }
        const std::string field = orderString.substr(start, end - start);
        const std::size_t equals = field.find('=');
        // The name must equal the whole text before the first '=', so "total" does not match
        // "total_amount=5". The first matching field wins.
        if (equals != std::string::npos && field.compare(0, equals, name) == 0 && equals == name.size()) {
            std::optional<std::string> value = oskit::percentDecoded(field.substr(equals + 1));
            // Provider order strings may quote their values.
            if (value && value->size() >= 2 && value->front() == '"' && value->back() == '"') {
                *value = value->substr(1, value->size() - 2);
            }
            return value;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> ProviderConfirm::amountOf(const std::string& orderString) {
    std::optional<std::string> value = fieldOf(orderString, "total_amount");
    return value && isAmountText(*value) ? value : std::nullopt;
}

std::optional<std::string> ProviderConfirm::notifyUrlOf(const std::string& orderString) {
    // The demo's provider tells only a merchant on this machine.
    std::optional<std::string> url = fieldOf(orderString, "notify_url");
    // Only a value beginning with the loopback origin and holding no space, CR or LF is used.
    return url && url->rfind(kLoopbackOrigin, 0) == 0 && url->find_first_of(" \r\n") == std::string::npos
               ? url
               : std::nullopt;
}

std::string ProviderConfirm::question(const std::string& orderString) {
    // Without a valid amount, the question names no sum.
    const std::optional<std::string> amount = amountOf(orderString);
    // Shown as the payment centre shows yuan: two decimals.
    return amount ? "Pay ¥" + DVPayMoney::yuanText(*amount) + " to the provider?"
                  : std::string("Pay the provider for this order?");
}

}  // namespace tavix::app
