/*
 * Records orders handed to the payment provider and turns the provider's return URL back into a
 * result dictionary. payOrder appends under the mutex and calls a copy of the responder outside
 * it, so the responder may call answer or orders without deadlocking. answer takes the latest
 * order, builds its URL with handBackURL and passes it to the URL opener, and
 * processOrderWithPaymentResult reads such a URL with queryFields.
 */
#include "platform_sdk/core/ProviderAppPayment.h"

#include <optional>

#include "oskit/app/UrlOpener.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/PercentEscape.h"

using oskit::Value;

namespace {

// Longer URLs are dropped before parsing; more than kMostFields non-empty fields make the query
// unreadable.
constexpr std::size_t kLongestUrl = 64 * 1024;
constexpr std::size_t kMostFields = 64;

// The query fields of a URL ("a=1&b=2" after the first "?", before any "#"); nothing when an
// escape is broken or there are too many.
std::optional<Value> queryFields(const std::string& url) {
    const std::size_t question = url.find('?');
    Value fields = Value(oskit::ValueDictionary());
    if (question == std::string::npos) {
        return fields;
    }
    std::string query = url.substr(question + 1);
    query = query.substr(0, query.find('#'));
    std::size_t start = 0;
    std::size_t count = 0;
    // The loop runs while start <= size so the last field is read too; after it, start is size + 1
    // and the loop ends.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string field = query.substr(start, end - start);
        // Empty fields, as between the two '&' in "a=1&&b=2", are skipped and are not counted.
        if (!field.empty()) {
            if (++count > kMostFields) {
                return std::nullopt;
            }
            // The split is at the first '=': "a=b=c" gives a = "b=c", and a bare "flag" gives flag
            // = "".
            const std::size_t equals = field.find('=');
            auto key = oskit::percentDecoded(field.substr(0, equals));
            auto value = oskit::percentDecoded(equals == std::string::npos ? "" : field.substr(equals + 1));
            if (!key || !value) {
                return std::nullopt;
            }
            // With a repeated key, the later value replaces the earlier one.
            fields.set(*key, Value(*value));
        }
        start = end + 1;
    }
    return fields;
}

}  // namespace

ProviderAppPayment& ProviderAppPayment::defaultService() {
    static ProviderAppPayment service;
    return service;
}

void ProviderAppPayment::payOrder(const std::string& orderString, const std::string& fromScheme, Completion) {
    Order order{orderString, fromScheme};
    std::function<void(const Order&)> responder;
    {
        std::lock_guard lock(m_mutex);
        // The order is recorded before the responder runs, so an answer() made from the responder
        // finds it as the last order.
        m_orders.push_back(order);
        responder = m_responder;
    }
    oskit::nsLog("The provider's app takes an order for %s", fromScheme.c_str());
    if (responder) {
        responder(order);
    }
}

void ProviderAppPayment::processOrderWithPaymentResult(const std::string& url, Completion completion) {
    if (url.size() > kLongestUrl) {
        // An oversized URL returns without logging and without calling the completion.
        return;
    }
    std::optional<Value> fields = queryFields(url);
    if (!fields || !(*fields)["resultStatus"].isString()) {
        oskit::nsLog("The provider's answer could not be read");
        return;
    }
    Value result;
    result.set("resultStatus", (*fields)["resultStatus"]);
    // A missing memo becomes "", while a missing result is copied as it is.
    result.set("memo", (*fields)["memo"] ? (*fields)["memo"] : Value(""));
    result.set("result", (*fields)["result"]);
    if (completion) {
        completion(result);
    }
}

std::vector<ProviderAppPayment::Order> ProviderAppPayment::orders() const {
    std::lock_guard lock(m_mutex);
    return m_orders;
}

void ProviderAppPayment::setResponder(std::function<void(const Order&)> responder) {
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

bool ProviderAppPayment::answer(const std::string& resultStatus, const std::string& memo, oskit::RunLoop& loop) {
    Order order;
    {
        std::lock_guard lock(m_mutex);
        if (m_orders.empty()) {
            return false;
        }
        // The order is copied under the lock, and the URL is handed back after the lock is
        // released.
        order = m_orders.back();
    }
    oskit::UrlOpener::shared().handBack(handBackURL(order, resultStatus, memo), loop);
    return true;
}

std::string ProviderAppPayment::handBackURL(const Order& order, const std::string& resultStatus,
                                            const std::string& memo) {
    // The order text goes last, as "result", the field that processOrderWithPaymentResult copies
    // back unchanged.
    constexpr const char* kept = "-._~";
    return order.scheme + "://safepay?resultStatus=" + oskit::percentEscaped(resultStatus, kept) +
           "&memo=" + oskit::percentEscaped(memo, kept) + "&result=" + oskit::percentEscaped(order.orderString, kept);
}

void ProviderAppPayment::reset() {
    std::lock_guard lock(m_mutex);
    // Both the recorded orders and the responder are cleared, so answer() returns false until the
    // next payOrder.
    m_orders.clear();
    m_responder = nullptr;
}
