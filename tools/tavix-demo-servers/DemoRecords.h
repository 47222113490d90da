#pragma once

#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The money records of the three balances, income and spending, per account: what the player did
// in the demo (payments from a balance, coin top-ups), newest first, over a history from before the
// server started (kPages pages of kPerPage records per source). "screen" names the source where a
// side has sources (the records page's menu): 0, what the page sends until the player chooses,
// lists the first source, the one the menu shows then; 1 and up the menu's options; anything else
// every source. Sides without sources list everything whatever "screen" says. No record is dated
// after the moment it is listed.
class DemoRecords {
public:
    static constexpr int kPages = 3;
    static constexpr int kPerPage = 10;

    enum class Book {
        CoinIncome,
        CoinSpending,
        StarCoinIncome,
        StarCoinSpending,
        VoucherIncome,
        VoucherSpending
    };

    // Scripts `server`'s six record paths; the server must outlive this object.
    explicit DemoRecords(test::FakePlatformServer& server);

    // A record of now in the account's book: `source` is its place among the side's sources (0 where
    // it has none), `money` the amount in the balance's unit, without a sign.
    void add(const std::string& user, Book book, int source, std::string remark, std::string money);

private:
    struct Entry {
        std::time_t time;
        int source;
        std::string remark;
        std::string money;
    };
    struct Ledger;
    static const std::vector<Ledger>& ledgers();
    test::FakePlatformServer::Reply page(const Ledger& ledger,
                                         const test::FakePlatformServer::Received& request) const;

    // The history ends here.
    std::time_t m_start;
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, Book>, std::vector<Entry>> m_added;  // oldest first
};

}  // namespace tavix::demo
