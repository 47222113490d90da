#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "channel_sdk/ChannelSDKSettings.h"
#include "oskit/foundation/Value.h"

namespace tavix::test {

// The channel SDK's server, served by the fake platform server on its own port under
// "/channelsdk/": a login verification and an order endpoint. Requests must be form POSTs signed
// with the product key (else code 401). A login is verified when its session id is the platform
// sign the fake platform server handed out for that user (any non-empty one unless a sign is
// expected); orders get ids "CH1", "CH2", ... Replies are signed with the product key. Refusals
// with an operator alert, and replies with a forged sign, can be scripted.
class FakeChannelServer {
public:
    static constexpr const char* kProductKey = "20261213";
    static constexpr const char* kProductCode = "31415926535897932384626433832795";

    struct Request {
        std::string path;
        oskit::Value parameters;
    };

    bool handles(const std::string& path) const;
    void handle(const httplib::Request& request, httplib::Response& response);

    // Logins of this user id are verified only with this session id.
    void expectSession(const std::string& uid, const std::string& sessionId);
    // The next replies refuse (code, message, optional operator alert); code 0 stops refusing.
    void refuseLogins(std::int64_t code, std::string message, std::string alert = {});
    void refuseOrders(std::int64_t code, std::string message, std::string alert = {});
    // The next replies carry a sign made with another key (false: signed rightly again).
    void forgeReplySigns(bool forge);
    // Order replies wait this long (0 answers at once again, also releasing one that waits).
    void stallOrders(double seconds);

    std::vector<Request> requests() const;
    std::vector<Request> requests(const std::string& path) const;
    // The game's order ("cp_order_id") a channel order was opened for; empty for an unknown order.
    std::string cpOrderOf(const std::string& orderId) const;
    // The token handed out for a verified login of `uid`.
    static std::string tokenFor(const std::string& uid);

private:
    oskit::Value verifyLogin(const oskit::Value& parameters);
    oskit::Value createOrder(const oskit::Value& parameters);
    void waitOutStall();

    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::vector<std::pair<std::string, std::string>> m_sessions;
    std::int64_t m_loginRefusal = 0;
    std::string m_loginMessage;
    std::string m_loginAlert;
    std::int64_t m_orderRefusal = 0;
    std::string m_orderMessage;
    std::string m_orderAlert;
    std::uint64_t m_orders = 0;
    std::map<std::string, std::string> m_cpOrders;  // channel order -> the game's order
    bool m_forgeSigns = false;
    std::chrono::steady_clock::time_point m_stallUntil{};
};

}  // namespace tavix::test
