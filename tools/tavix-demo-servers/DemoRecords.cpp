#include "tools/tavix-demo-servers/DemoRecords.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform_sdk/core/DVEndpoints.h"

namespace tavix::demo {

namespace {

using oskit::Value;
using test::valueReply;

// A record path: the sources its menu offers (none: no menu) and the remark of each record.
struct Ledger {
    const char* path;
    std::vector<const char*> sources;
    const char* remark;  // when there are no sources
};

const std::vector<Ledger>& ledgers() {
    static const std::vector<Ledger> all = {
        {DVPath::kCoinIncomeRecords, {}, "平台币充值"},
        {DVPath::kCoinSpendingRecords, {}, "游戏消费-星之收集"},
        {DVPath::kStarCoinIncomeRecords, {"后台发放", "金币兑换"}, ""},
        {DVPath::kStarCoinSpendingRecords, {}, "兑换礼包"},
        {DVPath::kVoucherIncomeRecords, {"后台代充", "金币兑换", "渠道代充"}, ""},
        {DVPath::kVoucherSpendingRecords, {"游戏充值", "代理撤回"}, ""},
    };
    return all;
}

// Record `n` (from 0) of a ledger: a day back from mid-December per record, amounts in yuan with cents.
Value record(const Ledger& ledger, int n) {
    char time[32];
    std::snprintf(time, sizeof time, "2026-12-%02d %02d:%02d", 28 - n % 28, 9 + n % 12, (n * 17) % 60);
    const std::string remark = ledger.sources.empty() ? ledger.remark : ledger.sources[n % ledger.sources.size()];
    const int cents = (n % 7 + 1) * 500 + (n % 3) * 50;
    char money[32];
    std::snprintf(money, sizeof money, "%d.%02d", cents / 100, cents % 100);
    return Value::dictionary({{"time", time}, {"remark", remark}, {"money", money}});
}

// "screen" and "pagecode": the records of the source asked for, a page of them.
test::FakePlatformServer::Reply page(const Ledger& ledger, const test::FakePlatformServer::Received& request) {
    if (request.parameters["username"].description().empty()) {
        return valueReply(Value::dictionary({{"a", 0}, {"b", "请先登录"}}));
    }
    const auto screen = request.parameters["screen"].intValue();
    const bool filtered = !ledger.sources.empty() && screen >= 1 && screen <= static_cast<long>(ledger.sources.size());
    std::vector<Value> rows;
    for (int n = 0; n < DemoRecords::kPages * DemoRecords::kPerPage; ++n) {
        if (!filtered || n % static_cast<int>(ledger.sources.size()) == screen - 1) {
            rows.push_back(record(ledger, n));
        }
    }
    const int count = static_cast<int>(rows.size());
    const int pages = std::max(1, (count + DemoRecords::kPerPage - 1) / DemoRecords::kPerPage);
    const int at = std::clamp(static_cast<int>(request.parameters["pagecode"].intValue()), 1, pages);
    Value lists = Value::array({});
    for (int i = (at - 1) * DemoRecords::kPerPage; i < std::min(count, at * DemoRecords::kPerPage); ++i) {
        lists.append(rows[static_cast<std::size_t>(i)]);
    }
    return valueReply(Value::dictionary(
        {{"a", 1},
         {"b", "ok"},
         {"c", Value::dictionary({{"lists", lists}, {"now_page", at}, {"total_page", pages}})}}));
}

}  // namespace

void DemoRecords::serve(test::FakePlatformServer& server) {
    for (const Ledger& ledger : ledgers()) {
        server.replyWith(ledger.path, [&ledger](const test::FakePlatformServer::Received& request) {
            return page(ledger, request);
        });
    }
}

}  // namespace tavix::demo
