#pragma once

#include <set>
#include <string>

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The platform server's booking lists: kGames games open for booking ("Sdkhome/bookinglist") with
// zero to four welfare tags, half of them with a box-app discount, and the games an account has
// booked ("Sdkhome/mybookinglist"): the demo's own accounts booked kBookedGames of them, accounts
// made on the one-tap page none. kPerPage to a page; each game has its icon.
class DemoBookings {
public:
    static constexpr int kGames = 12;
    static constexpr int kBookedGames = 6;
    static constexpr int kPerPage = 5;

    // `seeded`: the accounts that have booked games.
    DemoBookings(test::FakePlatformServer& server, std::set<std::string> seeded);

private:
    using Received = test::FakePlatformServer::Received;
    using Reply = test::FakePlatformServer::Reply;
    Reply list(const Received& request, bool mine) const;
    bool booked(const std::string& user, int game) const;

    test::FakePlatformServer& m_server;
    const std::set<std::string> m_seeded;
};

}  // namespace tavix::demo
