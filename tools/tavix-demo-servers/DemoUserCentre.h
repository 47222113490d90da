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
// state), phone binding and unbinding with SMS codes (every code sent is kDemoCode; the login window's
// phone login and password reset ask for theirs here too), the signed
// task page, the title-level page and the avatar and badge pictures.
class DemoUserCentre {
public:
    static constexpr const char* kDemoCode = "123456";
    static constexpr const char* kVipAccount = "demo01";
    static constexpr int kUnreadMessages = 3;
    static constexpr const char* kNoAccountForPhone = "该手机号未绑定账号";

    // `verified` tells whether an account has given its real name.
    DemoUserCentre(test::FakePlatformServer& server, DemoPayments& payments, DemoCoupons& coupons,
                   std::function<bool(const std::string& user)> verified);

    // Where the home's unread count comes from (kUnreadMessages for every account until set).
    void setUnreadCount(std::function<int(const std::string& user)> unread) { m_unread = std::move(unread); }

    // The phone bound to the account ("" when none).
    std::string phoneOf(const std::string& user) const;
    // The account the phone is bound to ("" when none).
    std::string userOf(const std::string& phone) const;
    // A phone login's new account: bound to the phone, and named by it (masked) as the platform
    // names such an account.
    void addPhoneAccount(const std::string& user, const std::string& phone);
    // Eleven digits, as the demo's phone numbers are.
    static bool phoneShaped(const std::string& text);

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
    DemoCoupons& m_coupons;
    std::function<bool(const std::string&)> m_verified;
    std::function<int(const std::string&)> m_unread;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_phones;
    // Nicknames of the accounts that have one ("nicename"; the page shows a stand-in for the others).
    std::map<std::string, std::string> m_nicknames;
};

}  // namespace tavix::demo
