/*
 * Simulates the channel SDK's server for tests: handle() records every request, rejects anything
 * but a signed POST carrying the right product code, and routes login and order paths to
 * verifyLogin() and createOrder(), then signs the reply. Tests script behaviour through setters
 * (expected sessions, refusals, forged signs, order stalls) that share one mutex with the request
 * threads. Each read or write of that state takes m_mutex, except the wait in waitOutStall(),
 * which sleeps between locked checks so a test can still call stallOrders() meanwhile.
 */
#include "tests/support/platform/FakeChannelServer.h"

#include <thread>

#include "channel_sdk/ChannelSDKServer.h"
#include "oskit/foundation/Md5.h"
#include "oskit/foundation/ValueJson.h"

namespace tavix::test {

namespace {
constexpr const char* kPrefix = "/channelsdk/";

oskit::Value refusal(std::int64_t code, const std::string& message, const std::string& alert) {
    oskit::Value reply = oskit::Value::dictionary({{"code", code}, {"msg", message}});
    if (!alert.empty()) {
        reply.set("alert", oskit::Value(alert));
    }
    return reply;
}
}  // namespace

bool FakeChannelServer::handles(const std::string& path) const {
    // rfind with position 0 is a starts-with test, so "/channelsdk/x" matches but
    // "/a/channelsdk/x" does not.
    return path.rfind(kPrefix, 0) == 0;
}

std::string FakeChannelServer::tokenFor(const std::string& uid) {
    // The result is "ct-" plus the first 16 hex digits of the digest, 19 characters in all, and
    // the same for a given uid every time.
    return "ct-" + oskit::md5Hex("channel-token:" + uid).substr(0, 16);
}

void FakeChannelServer::handle(const httplib::Request& request, httplib::Response& response) {
    oskit::Value parameters = oskit::Value(oskit::ValueDictionary());
    for (const auto& [name, value] : request.params) {
        parameters.set(name, oskit::Value(value));
    }
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the method check, so requests refused with 405, 401 or 404 still show up
        // in requests().
        m_requests.push_back({request.path, parameters});
    }
    oskit::Value reply;
    if (request.method != "POST") {
        response.status = 405;
        response.set_content("POST only", "text/plain");
        return;
    }
    // The sign check comes before path routing, so a badly signed request to an unknown path gets
    // a 401 JSON reply rather than a 404.
    if (parameters["sign"].description() != ChannelSDKServer::sign(parameters, kProductKey) ||
        parameters["product_code"].description() != kProductCode) {
        reply = refusal(401, "sign error", "");
    } else if (request.path == ChannelSDKServer::kLoginPath) {
        reply = verifyLogin(parameters);
    } else if (request.path == ChannelSDKServer::kOrderPath) {
        // Waits before createOrder() takes the lock, so a stalled order does not block logins or
        // test setters.
        waitOutStall();
        reply = createOrder(parameters);
    } else {
        response.status = 404;
        response.set_content("no such path", "text/plain");
        return;
    }
    {
        // The lock covers the read of m_forgeSigns; refusals, sign errors included, are signed
        // too.
        std::lock_guard lock(m_mutex);
        reply.set("sign",
                  oskit::Value(ChannelSDKServer::replySign(reply, m_forgeSigns ? "forged" : kProductKey)));
    }
    response.set_content(oskit::jsonFromValue(reply).value_or("{}"), "application/json");
}

oskit::Value FakeChannelServer::verifyLogin(const oskit::Value& parameters) {
    std::lock_guard lock(m_mutex);
    if (m_loginRefusal != 0) {
        return refusal(m_loginRefusal, m_loginMessage, m_loginAlert);
    }
    const std::string uid = parameters["uid"].description();
    const std::string session = parameters["session_id"].description();
    // Absent or empty uid or session_id is refused before any session check.
    if (parameters["uid"].isAbsent() || uid.empty() || parameters["session_id"].isAbsent() ||
        session.empty()) {
        return refusal(402, "login not verified", "");
    }
    // Every expected pair for this uid must match, so expecting two different sessions for one uid
    // refuses all its logins; a uid never expected accepts any non-empty session.
    for (const auto& [expectedUid, expectedSession] : m_sessions) {
        if (expectedUid == uid && expectedSession != session) {
            return refusal(402, "login not verified", "");
        }
    }
    // For uid "alice" this yields user_id "ch_alice", user_name "alice" and user_token
    // tokenFor("alice").
    return oskit::Value::dictionary(
        {{"code", 0},
         {"msg", "ok"},
         {"data", oskit::Value::dictionary(
                      {{"user_id", "ch_" + uid}, {"user_name", uid}, {"user_token", tokenFor(uid)}})}});
}

oskit::Value FakeChannelServer::createOrder(const oskit::Value& parameters) {
    std::lock_guard lock(m_mutex);
    if (m_orderRefusal != 0) {
        return refusal(m_orderRefusal, m_orderMessage, m_orderAlert);
    }
    if (parameters["uid"].isAbsent() || parameters["uid"].description().empty()) {
        return refusal(403, "not logged in", "");
    }
    // Pre-increment makes the first order "CH1", the second "CH2", and the counter is never reset.
    const std::string id = "CH" + std::to_string(++m_orders);
    m_cpOrders[id] = parameters["cp_order_id"].description();
    return oskit::Value::dictionary(
        {{"code", 0},
         {"msg", "ok"},
         {"data", oskit::Value::dictionary({{"order_id", id}, {"cp_order_id", parameters["cp_order_id"]}})}});
}

std::string FakeChannelServer::cpOrderOf(const std::string& orderId) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_cpOrders.find(orderId);
    return found == m_cpOrders.end() ? std::string() : found->second;
}

void FakeChannelServer::stallOrders(double seconds) {
    std::lock_guard lock(m_mutex);
    // A fractional count converts to the clock's ticks, e.g. 0.5 becomes 500 ms from now; zero or
    // a negative count sets a time already reached, so waiting orders go through at their next
    // check.
    m_stallUntil =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
}

void FakeChannelServer::waitOutStall() {
    // Polls every 20 ms, dropping the lock between checks so stallOrders() can shorten the wait;
    // the default time point lets orders pass at once.
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (std::chrono::steady_clock::now() >= m_stallUntil) {
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void FakeChannelServer::expectSession(const std::string& uid, const std::string& sessionId) {
    std::lock_guard lock(m_mutex);
    m_sessions.emplace_back(uid, sessionId);
}

void FakeChannelServer::refuseLogins(std::int64_t code, std::string message, std::string alert) {
    std::lock_guard lock(m_mutex);
    m_loginRefusal = code;
    m_loginMessage = std::move(message);
    m_loginAlert = std::move(alert);
}

void FakeChannelServer::forgeReplySigns(bool forge) {
    std::lock_guard lock(m_mutex);
    m_forgeSigns = forge;
}

void FakeChannelServer::refuseOrders(std::int64_t code, std::string message, std::string alert) {
    std::lock_guard lock(m_mutex);
    m_orderRefusal = code;
    m_orderMessage = std::move(message);
    m_orderAlert = std::move(alert);
}

std::vector<FakeChannelServer::Request> FakeChannelServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<FakeChannelServer::Request> FakeChannelServer::requests(const std::string& path) const {
    std::vector<Request> matching;
    // Filters a copy taken under the lock; `path` is the full request path including
    // "/channelsdk/".
    for (const Request& request : requests()) {
        if (request.path == path) {
            matching.push_back(request);
        }
    }
    return matching;
}

}  // namespace tavix::test
