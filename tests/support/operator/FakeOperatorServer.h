#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "oskit/foundation/Value.h"
#include "shell/qy_sdk/QYSettings.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScriptedReplies.h"

namespace tavix::test {

// A request as the operator's server recorded it.
struct OperatorRequest : ReceivedRequest {
    // The query as it came, still escaped.
    std::string rawQuery;
    // The percent-decoded query parameters as texts, in the query's order.
    oskit::Value parameters;
    // The body's JSON (Absent when it is not JSON).
    oskit::Value bodyJson;
    bool signatureValid = false;
};

// The game operator's server on 127.0.0.1 (plain HTTP, or HTTPS with a certificate made for it).
// Every request must be a POST under "/v1/" whose query carries the signed public parameters and
// whose body is a JSON object ("application/json"); the signature is checked the server's way:
// the percent-decoded query values without "sign", sorted by key, "key=value" joined with "&",
// then "&appkey=" and the key, MD5 in lower-case hex. A request with a wrong or missing signature
// gets signatureFailureReply(); others the reply scripted for their path, else the built-in demo
// reply of the five paths of the shell (init, channel login, order, role report, account login)
// and of the gift order,
// else 404. Every request is recorded. Paths are given without the trailing "?".
class FakeOperatorServer : public ScriptedReplies<OperatorRequest> {
public:
    using Received = OperatorRequest;

    explicit FakeOperatorServer(bool tls = false);
    ~FakeOperatorServer();
    FakeOperatorServer(const FakeOperatorServer&) = delete;
    FakeOperatorServer& operator=(const FakeOperatorServer&) = delete;

    bool start();
    void stop();

    // "http(s)://127.0.0.1:PORT".
    std::string origin() const { return m_http.origin(); }
    // QYSettings pointing at this server: its origin, plain http allowed when it is plain, its
    // certificate trusted when it is TLS.
    QYSettings settings() const;
    const std::string& certificatePath() const { return m_http.certificatePath(); }

    // The key signatures are checked with (the client's channel key).
    void setAppKey(std::string key);
    std::string appKey() const;
    // The signature the server expects for these (decoded) parameters under `key`.
    static std::string signatureOf(const oskit::Value& parameters, const std::string& key);

    // {"code": code, "msg": msg, "data": data, "time": now}; data left out when Absent.
    static oskit::Value envelope(oskit::Value code, oskit::Value msg, oskit::Value data = {});

    // Replies are scripted by path with reply(), replyRaw(), closeConnection(), stall() and
    // replyWith(); received() and count() list what came.
    // What a request with a bad signature gets (default: {"code": "-2", "msg": "sign error"}).
    void setSignatureFailureReply(oskit::Value value);

    // Demo accounts of "/v1/user/login" (user name -> password).
    void addAccount(const std::string& userName, const std::string& password);

    static constexpr const char* kGameInit = "/v1/game/init";
    static constexpr const char* kChannelLogin = "/v1/user/channelLogin";
    static constexpr const char* kCreateOrder = "/v1/order/createOrder";
    static constexpr const char* kUploadRole = "/v1/game/upRole";
    static constexpr const char* kUserLogin = "/v1/user/login";
    // The gift-pack shop's order, its tabs and its claims.
    static constexpr const char* kOrderGift = "/v1/game/orderGift";
    static constexpr const char* kTimeActInfo = "/v1/game/timeactinfo";
    static constexpr const char* kSponsorActInfo = "/v1/game/sponsoractinfo";
    static constexpr const char* kPurchaseLimitActList = "/v1/game/purchaseLimitActList";
    static constexpr const char* kReceiveFreeGift = "/v1/game/receiveFreeGift";
    static constexpr const char* kReceiveGift = "/v1/game/receiveGift";

    // The reply to a gift order `body`: code 1, data with `orderid`, the body's amount, goods and
    // role fields, a goods name, an empty extra and `isFree` ("1" for a free pack).
    static oskit::Value orderGiftReply(const oskit::Value& body, const std::string& orderid,
                                       const std::string& isFree = "0");

    // The resource pavilion's requests (scripted by the tests; no demo reply yet).
    static constexpr const char* kSourceActList = "/v1/game/sourceActList";
    static constexpr const char* kSourceActInfo = "/v1/game/sourceActInfo";
    static constexpr const char* kReceiveSourceGift = "/v1/game/receiveSourceGift";
    static constexpr const char* kWelfareTurntableActInfo = "/v1/game/welfareTurntableActInfo";
    static constexpr const char* kWelfareTurntablePlay = "/v1/game/welfareTurntablePlay";
    static constexpr const char* kSuperTurntableActInfo = "/v1/game/superTurntableActInfo";
    static constexpr const char* kSuperTurntablePlay = "/v1/game/superTurntablePlay";
    static constexpr const char* kReveiveSuperCumulativeReward = "/v1/game/reveiveSuperCumulativeReward";
    static constexpr const char* kPrivilegeActList = "/v1/game/privilegeActList";
    static constexpr const char* kReceivePrivilegeGift = "/v1/game/receivePrivilegeGift";

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    void answer(const Reply& reply, httplib::Response& response) const;
    Reply demoReply(const Received& received);

    LoopbackHttpServer m_http;
    mutable std::mutex m_mutex;
    std::string m_appKey;
    oskit::Value m_signatureFailure;
    std::map<std::string, std::string> m_accounts;
    long m_nextOrder = 1;
};

}  // namespace tavix::test
