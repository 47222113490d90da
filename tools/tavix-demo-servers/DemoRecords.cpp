/*
 * Serves the six record-list paths of the platform server from one static table of ledgers. Each
 * request merges two sources of rows for the asked account and book: the entries recorded by
 * add(), newest first, then a generated history dated back from m_start. The merged rows are then
 * handed to listPage with kPerPage per page. The mutex guards only the added entries; the history
 * is computed from constants and m_start. A "screen" value picks the source that both parts are
 * filtered by.
 */
#include "tools/tavix-demo-servers/DemoRecords.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform_sdk/core/DVEndpoints.h"
#include "tools/tavix-demo-servers/DemoDates.h"
#include "tools/tavix-demo-servers/DemoListPage.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::valueReply;

}  // namespace

// A book: its path, the sources its side's menu offers (none: no menu), the remark of a record
// when there are no sources, and a record's amount in the balance's unit (coins, or whole yuan).
struct DemoRecords::Ledger {
    Book book;
    const char* path;
    std::vector<const char*> sources;
    const char* remark;
    // The multiplier for generated amounts: each history row shows 1 to 7 of these units.
    int unit;
};

const std::vector<DemoRecords::Ledger>& DemoRecords::ledgers() {
    // This is a function-local static, so the references the constructor's lambdas hold into it
    // stay valid for the program's lifetime.
    static const std::vector<Ledger> all = {
        {Book::CoinIncome, DVPath::kCoinIncomeRecords, {}, "平台币充值", 100},
        {Book::CoinSpending, DVPath::kCoinSpendingRecords, {}, "游戏消费-星之收集", 60},
        {Book::StarCoinIncome, DVPath::kStarCoinIncomeRecords, {"后台发放", "金币兑换"}, "", 2},
        {Book::StarCoinSpending, DVPath::kStarCoinSpendingRecords, {}, "兑换礼包", 3},
        {Book::VoucherIncome, DVPath::kVoucherIncomeRecords, {"后台代充", "金币兑换", "渠道代充"}, "", 5},
        {Book::VoucherSpending, DVPath::kVoucherSpendingRecords, {"游戏充值", "代理撤回"}, "", 6},
    };
    return all;
}

DemoRecords::DemoRecords(test::FakePlatformServer& server) : m_start(std::time(nullptr)) {
    for (const Ledger& ledger : ledgers()) {
        server.replyWith(ledger.path, [this, &ledger](const test::FakePlatformServer::Received& request) {
            return page(ledger, request);
        });
    }
}

void DemoRecords::add(const std::string& user, Book book, int source, std::string remark, std::string money) {
    std::lock_guard lock(m_mutex);
    // The entry is appended with the current time, so each vector stays oldest first. The map key
    // is the user paired with the book.
    m_added[{user, book}].push_back({std::time(nullptr), source, std::move(remark), std::move(money)});
}

// "username", "screen" and "pagecode": a page of the account's records of the source asked for.
test::FakePlatformServer::Reply DemoRecords::page(const Ledger& ledger,
                                                  const test::FakePlatformServer::Received& request) const {
    const std::string user = request.parameters["username"].description();
    // A missing or empty "username" is answered with "a" 0 and no rows.
    if (user.empty()) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "请先登录"}}));
    }
    const auto sources = static_cast<int>(ledger.sources.size());
    const auto screen = request.parameters["screen"].intValue();
    // A value of -1 means no filter. With three sources: screen 0 gives 0, screen 2 gives 1, and
    // screen 4 or -1 gives -1, which shows every source. With no sources, the value is always -1.
    const int wanted = sources == 0                       ? -1
                       : screen == 0                      ? 0
                       : screen >= 1 && screen <= sources ? static_cast<int>(screen - 1)
                                                          : -1;
    const auto shown = [wanted](int source) { return wanted < 0 || source == wanted; };
    Value rows = Value::array({});
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_added.find({user, ledger.book}); found != m_added.end()) {
            // The entries are walked in reverse, so the account's own rows come newest first. They
            // are dated after m_start, which places them before every history row.
            for (auto entry = found->second.rbegin(); entry != found->second.rend(); ++entry) {
                if (shown(entry->source)) {
                    rows.append(Value::dictionary({{"time", demoTimeText(entry->time)},
                                                   {"remark", entry->remark},
                                                   {"money", entry->money}}));
                }
            }
        }
    }
    // The history: the sources take turns, about a record every seven hours back from the start.
    const int perSource = kPages * kPerPage;
    // perSource is 30, so n runs over 30 rows per source: 0..89 with three sources, and 0..29 with
    // none.
    for (int n = 0; n < perSource * std::max(1, sources); ++n) {
        // The sources take turns by n. With three sources, n = 0, 3, 6 … belong to source 0.
        const int source = sources == 0 ? 0 : n % sources;
        if (!shown(source)) {
            continue;
        }
        // Each step goes 7 hours further back, minus 0 to 59 extra minutes. For n=0 that is
        // m_start − 7 h. For n=4 it is m_start − 35 h − 8 min (68 mod 60). Every row is therefore
        // older than m_start, and later n is older still.
        const std::time_t time = m_start - static_cast<std::time_t>(n + 1) * 7 * 3600 - (n * 17 % 60) * 60;
        const std::string remark =
            sources == 0 ? ledger.remark : ledger.sources[static_cast<std::size_t>(source)];
        rows.append(Value::dictionary({{"time", demoTimeText(time)},
                                       {"remark", remark},
                                       {"money", std::to_string((n % 7 + 1) * ledger.unit)}}));
    }
    return valueReply(Value::dictionary(
        {{"a", 1}, {"b", "ok"}, {"c", listPage(rows, request.parameters["pagecode"], kPerPage)}}));
}

}  // namespace tavix::demo
