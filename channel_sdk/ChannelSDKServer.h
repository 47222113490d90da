#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/Value.h"

namespace oskit::net {
class HttpClient;
}

// The channel's own server: it verifies the logins the platform reports and opens the channel's
// order for each payment. Requests are form POSTs signed with the product key; replies are JSON
// {"code": 0 for success, "msg", "data", optionally "alert": a text the operator wants shown
// before the application ends, and "sign": replySign of the reply}. A reply whose sign does not
// match is refused like a failed request. Completions run on the loop given, exactly once.
class ChannelSDKServer {
public:
    static constexpr const char* kLoginPath = "/channelsdk/v1/login/verify";
    static constexpr const char* kOrderPath = "/channelsdk/v1/order/create";

    struct Reply {
        // A JSON object came back (else the transport failed or the reply was not JSON).
        bool delivered = false;
        std::int64_t code = -1;
        std::string message;
        oskit::Value data;
        std::string alert;
        bool ok() const { return delivered && code == 0; }
    };
    using Completion = std::function<void(const Reply& reply)>;

    explicit ChannelSDKServer(oskit::RunLoop& loop = oskit::RunLoop::main());
    ~ChannelSDKServer();

    // Sends "product_code", "uid", "session_id", "time" and the "sign" of `productKey`; the data of
    // a verified login holds "user_id", "user_name" and "user_token".
    void verifyLogin(const std::string& productCode, const std::string& productKey, const oskit::Value& uid,
                     const oskit::Value& sessionId, Completion completion);
    // Sends the order's fields with "product_code", "time" and the sign; the data holds "order_id".
    void createOrder(const std::string& productCode, const std::string& productKey, oskit::Value fields,
                     Completion completion);

    // MD5 (lower-case hex) of the parameters other than "sign", sorted by key, joined as key=value
    // with "&", followed by "&key=" and the product key. A null or missing value signs as the
    // empty text, as the form sends it.
    static std::string sign(const oskit::Value& parameters, const std::string& productKey);
    // The parameters as the form sends them: every value its text, a null or missing one empty.
    static oskit::Value formFields(const oskit::Value& parameters);
    // One value as the form sends it; a missing one is the empty text, so its key is still sent
    // (a dictionary leaves a missing value out).
    static oskit::Value field(const oskit::Value& value);
    // The sign of a reply: sign() of its members other than "sign", a dictionary member's entries
    // taken as "name[entry]".
    static std::string replySign(const oskit::Value& reply, const std::string& productKey);

private:
    void post(const std::string& path, oskit::Value parameters, const std::string& productKey, Completion completion);

    oskit::RunLoop& m_loop;
    std::unique_ptr<oskit::net::HttpClient> m_client;
    std::string m_caFile;
};
