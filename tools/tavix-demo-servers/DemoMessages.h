#pragma once

#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The platform's messages to each account: kMessages of them, kPerPage to a page, the first
// kUnread unread until the account reads them ("Mynews/news"); each has a page of its own.
// What was read is kept per account for as long as the server runs.
class DemoMessages {
public:
    static constexpr int kMessages = 14;
    static constexpr int kPerPage = 10;
    static constexpr int kUnread = 3;

    explicit DemoMessages(test::FakePlatformServer& server);

    // The account's unread messages (the Mine page's badge).
    int unreadOf(const std::string& user);

private:
    using Received = test::FakePlatformServer::Received;
    using Reply = test::FakePlatformServer::Reply;
    Reply list(const Received& request);
    Reply read(const Received& request);
    // The ids the account has read; the caller holds the lock.
    std::set<int>& readBy(const std::string& user);

    test::FakePlatformServer& m_server;
    // The messages are dated back from here.
    std::time_t m_start;
    std::mutex m_mutex;
    std::map<std::string, std::set<int>> m_read;
};

}  // namespace tavix::demo
