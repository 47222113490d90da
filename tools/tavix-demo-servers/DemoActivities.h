#pragma once

#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The welfare centre's activities and gift cards: kActivities activity posts over two pages, each
// with a banner and a page of its own; gift cards of three types ("lx" 1-3, a bare list), which
// an account claims once each ("Card1/receive" gives the code the first time, refuses after).
// Another "lx" gets an error object, not a list. Claims are kept per account.
class DemoActivities {
public:
    static constexpr int kActivities = 7;
    static constexpr int kPerPage = 4;

    explicit DemoActivities(test::FakePlatformServer& server);

    // The code card `id` gives `user`.
    static std::string codeOf(const std::string& user, int id);

private:
    using Received = test::FakePlatformServer::Received;
    using Reply = test::FakePlatformServer::Reply;
    Reply activities(const Received& request);
    Reply cards(const Received& request);
    Reply receive(const Received& request);
    void servePictures();
    // The post date of activity `index`.
    std::string dateOf(int index) const;

    test::FakePlatformServer& m_server;
    // The posts are dated back from here.
    std::time_t m_start;
    std::mutex m_mutex;
    std::set<std::pair<std::string, int>> m_claimed;
};

}  // namespace tavix::demo
