#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The demo game's strategy tab: two pages of articles (each with its picture and page), the
// players' reviews with their replies, posting (kept for as long as the servers run) and likes
// (one per player and review), the commenting rules page.
class DemoStrategy {
public:
    explicit DemoStrategy(test::FakePlatformServer& server);

private:
    using Received = test::FakePlatformServer::Received;
    using Reply = test::FakePlatformServer::Reply;

    struct Comment {
        std::int64_t id = 0;
        std::string author;
        std::string content;
        std::string time;
        std::int64_t good = 0;
        int level = 0;
        bool vip = false;
        bool title = false;
        std::int64_t replyTo = 0;  // 0 for a review
    };

    void servePages();
    Reply guides(const Received& request) const;
    Reply reviews(const Received& request);
    Reply replies(const Received& request);
    Reply commit(const Received& request);
    Reply like(const Received& request);
    // One page of `rows` as the comment lists reply.
    oskit::Value commentPage(std::vector<const Comment*> rows, const Received& request) const;
    oskit::Value commentValue(const Comment& comment, const std::string& user) const;
    std::int64_t replyCount(std::int64_t id) const;

    test::FakePlatformServer& m_server;
    mutable std::mutex m_mutex;
    std::vector<Comment> m_comments;
    std::int64_t m_nextId = 1;
    std::set<std::pair<std::string, std::int64_t>> m_likes;
};

}  // namespace tavix::demo
