#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The platform server's sub-accounts: one list per account that both the login chooser
// ("loginxiao/xiaohao", "loginxiao/addxiaohao") and the user centre's sub-account page
// ("Sdkhome/myxiaohao", "Sdkhome/editxiaohao") read and change. An account starts with its main
// sub-account, which has played (a role, level and server); added ones have not. Names are one
// to eight UTF-16 units; an account holds at most kMostSubAccounts. The login's choice
// ("Index/adddllog") is kept: both lists mark the sub-account chosen last.
class DemoSubAccounts {
public:
    static constexpr std::size_t kMostSubAccounts = 10;

    explicit DemoSubAccounts(test::FakePlatformServer& server);

    // A new account's list: its main sub-account alone.
    void addAccount(const std::string& user);
    // The nicknames of the account's sub-accounts, in order.
    std::vector<std::string> nicknamesOf(const std::string& user) const;

private:
    using Received = test::FakePlatformServer::Received;
    using Reply = test::FakePlatformServer::Reply;
    struct SubAccount {
        std::string nickname;
        std::string userName;
        std::string rolename;
        std::string rolelevel;
        std::string zonename;
    };
    Reply chooserList(const Received& request);
    Reply add(const Received& request);
    Reply pageList(const Received& request);
    Reply rename(const Received& request);
    Reply choose(const Received& request);
    // The rows of the user's sub-accounts in the chooser's shape or the user centre page's; the
    // caller holds the lock.
    oskit::Value rows(const std::string& user, bool forChooser) const;

    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<SubAccount>> m_lists;
    // Per account: the account name of the sub-account chosen at its last login.
    std::map<std::string, std::string> m_lastUsed;
};

}  // namespace tavix::demo
