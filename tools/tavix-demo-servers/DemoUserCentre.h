#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "tests/support/platform/FakePlatformServer.h"
#include "tools/tavix-demo-servers/DemoPayments.h"

namespace tavix::demo {

// The platform server's side of the user centre's Mine page: the account's home ("sdkhomexiao/index":
// balances from the wallets, a VIP badge for demo01, the account's unread messages, the phone and real-name
// state), phone binding and unbinding with SMS codes (every code sent is kDemoCode), the signed
// task page, the title-level page and the avatar and badge pictures.
class DemoUserCentre {
public:
    static constexpr const char* kDemoCode = "123456";
    static constexpr const char* kVipAccount = "demo01";
    static constexpr int kUnreadMessages = 3;

    // `verified` tells whether an account has its real name given (or never needed one).
    DemoUserCentre(test::FakePlatformServer& server, DemoPayments& payments,
                   std::function<bool(const std::string& user)> verified);

    // Where the home's unread count comes from (kUnreadMessages for every account until set).
    void setUnreadCount(std::function<int(const std::string& user)> unread) { m_unread = std::move(unread); }

    // The phone bound to the account ("" when none).
    std::string phoneOf(const std::string& user) const;

private:
    using Received = test::FakePlatformServer::Received;
    using Reply = test::FakePlatformServer::Reply;
    Reply home(const Received& request);
    Reply smsCode(const Received& request);
    Reply bind(const Received& request);
    Reply unbind(const Received& request);
    void servePictures();

    test::FakePlatformServer& m_server;
    DemoPayments& m_payments;
    std::function<bool(const std::string&)> m_verified;
    std::function<int(const std::string&)> m_unread;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_phones;
};

}  // namespace tavix::demo
