/*
 * Drives the demo platform the way the SDK does: through DVLoginAPI and DVPayAPI calls, and
 * through the fixture's ask and askForm, which post a request and wait for its reply on the run
 * loop. Each test then checks the reply and, where a reply alone can't show it, reads the demo's
 * own state (subAccountsOf, payments().walletOf, userCentre().phoneOf). gtest builds a new fixture
 * for each TEST_F, so the demo member starts afresh in every test. Inside a test, order matters:
 * many expectations rely on the seeded balances and coupons and on the changes made by the steps
 * before them.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <optional>

#include <httplib.h>

#include "oskit/foundation/PercentEscape.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVLoginAPI.h"
#include "platform_sdk/core/DVPayAPI.h"
#include "platform_sdk/core/URLEncode.h"
#include "tests/tools/tavix-demo-servers/DemoPlatformFixture.h"
#include "tools/tavix-demo-servers/DemoPages.h"
#include "tools/tavix-demo-servers/DemoPayments.h"
#include "tools/tavix-demo-servers/DemoPlatform.h"
#include "tools/tavix-demo-servers/DemoRecords.h"

namespace {

using oskit::Value;

// Adds only nowText, the upper bound for the tests that check records are dated newest first and
// never later than now.
class DemoPlatformTest : public DemoPlatformFixture {
protected:
    // Now, as the demo writes its times.
    static std::string nowText() {
        // Local time, because the demo's record times are compared with this text as plain
        // strings.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        // localtime_r writes into the caller's tm rather than a shared static buffer.
        localtime_r(&now, &local);
        char text[32];
        // "%Y-%m-%d %H:%M" gives a fixed-width, zero-padded 16-character text, so string order
        // matches time order. The 32-byte buffer leaves room for it and its terminator.
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
        return text;
    }
};

}  // namespace

// Loops over every seeded account. It sets the shared user name, starts the online-time upload,
// and waits until the server has seen one more online-time request. Only the account whose day is
// used up may then report a limit.
TEST_F(DemoPlatformTest, OnlyTheAccountWhoseDayIsUsedUpGetsTheOnlineTimeLimit) {
    for (const auto& account : tavix::demo::DemoPlatform::accounts()) {
        SCOPED_TRACE(account.userName);
        ShareVale::sharedInstance()->setUserName(Value(account.userName));
        std::vector<Value> limits;
        // Counted before each upload, so the wait below sees this account's request rather than
        // one left by an earlier account.
        const std::size_t before = server.count(DVPath::kOnlineTime);
        DVLoginAPI::doUploadUserOlineTimeBlock([&](const Value& message) { limits.push_back(message); });
        EXPECT_TRUE(runUntil([&] { return server.count(DVPath::kOnlineTime) > before; }));
        // The result of runUntil is not checked. For accounts that are not limited, timing out is
        // the expected path, so they get only a short wait. The limited account gets a long one,
        // because its message comes after the upload.
        runUntil([&] { return !limits.empty(); }, account.dayUsedUp ? 20 : 0.3);
        if (account.dayUsedUp) {
            // Exactly one message, equal to kDayUsedUpMessage; a second callback would make the
            // vector longer and fail.
            EXPECT_EQ(limits, (std::vector<Value>{Value(tavix::demo::DemoPlatform::kDayUsedUpMessage)}));
        } else {
            EXPECT_TRUE(limits.empty());
        }
    }
}

// The customer-service pages are the demo's own, on 127.0.0.1: the floating button's and the Mine
// page's chat (the app is handed its address).
TEST_F(DemoPlatformTest, TheCustomerServicePagesAreServed) {
    // Each case pairs a page path with a text that must appear somewhere in the page body.
    struct Case {
        std::string path;
        const char* text;
    } cases[] = {
        {"/sdkapicoupon2/sdkservicesdk/sdk_kefu_index?username=demo01&type=ios", "在线客服"},
        {std::string(tavix::demo::kChatPagePath) + "?sysNum=dolvexsdk&sourceId=4&lang=zh_CN", "智能客服"},
    };
    // Plain HTTP against the server's origin, without the SDK, as a web view would load these
    // pages.
    httplib::Client client(server.origin());
    for (const Case& c : cases) {
        const auto page = client.Get(c.path);
        // An empty result means no response at all, so the test stops here instead of reading a
        // status that doesn't exist.
        ASSERT_TRUE(page) << c.path;
        EXPECT_EQ(page->status, 200) << c.path;
        // A substring search, so only the presence of the text is checked, not its place in the
        // page.
        EXPECT_NE(page->body.find(c.text), std::string::npos) << c.path;
    }
}

// The account that needs its real name is asked for it at each login until the form sent a name
// and a well-formed ID card number; the others never are.
TEST_F(DemoPlatformTest, RealNameIsAskedUntilGiven) {
    // Returns the login result's rz as text, or "failed" from the failure callback. The text is
    // non-empty either way, so the wait always ends.
    auto login = [&](const tavix::demo::DemoPlatform::Account& account) {
        std::string rz;
        DVLoginAPI::LonginWithUsername(
            Value(account.userName), Value(account.password),
            [&](const LoginResult& result) { rz = result.rz.description(); },
            [&](const Value&, const Value&) { rz = "failed"; });
        EXPECT_TRUE(runUntil([&] { return !rz.empty(); }));
        return rz;
    };
    // Returns "verified" on success, otherwise the refusal message. It passes only a name and a
    // number, so the account it applies to is not among its arguments; the shared user name is set
    // per account below before it runs.
    auto check = [&](const char* name, const char* number) {
        std::string outcome;
        DVLoginAPI::postRealNameToServerWithRealName(
            Value(name), Value(number), [&](const rzResult&) { outcome = "verified"; },
            [&](const Value& message) { outcome = message.description(); });
        EXPECT_TRUE(runUntil([&] { return !outcome.empty(); }));
        return outcome;
    };
    for (const auto& account : tavix::demo::DemoPlatform::accounts()) {
        SCOPED_TRACE(account.userName);
        ShareVale::sharedInstance()->setUserName(Value(account.userName));
        // Accounts not needing a real name log in with rz "0" and are never checked further.
        if (!account.needsRealName) {
            EXPECT_EQ(login(account), "0");
            continue;
        }
        EXPECT_EQ(login(account), "1");
        // An empty name is refused first, even though the number is well formed.
        EXPECT_EQ(check("", "110101199003070011"), "请输入真实姓名");
        // Seventeen digits, one short of the eighteen characters needed, is refused.
        EXPECT_EQ(check("张三", "11010119900307001"), "身份证号码格式不正确");
        // Eighteen characters, but a letter in the seventeenth place is refused. The accepted form
        // below has a letter only in the last place.
        EXPECT_EQ(check("张三", "1101011990030700A1"), "身份证号码格式不正确");
        // After three refused forms the account is still asked for its real name, so no refusal
        // recorded anything.
        EXPECT_EQ(login(account), "1") << "refused forms change nothing";
        // Seventeen digits followed by X passes, and from then on login answers rz "0".
        EXPECT_EQ(check("张三", "11010119900307001X"), "verified");
        EXPECT_EQ(login(account), "0");
    }
}

// One account is shown the platform's notice at every login; the others get none.
TEST_F(DemoPlatformTest, OnlyTheNoticeAccountIsShownALoginNotice) {
    for (const auto& account : tavix::demo::DemoPlatform::accounts()) {
        SCOPED_TRACE(account.userName);
        ShareVale::sharedInstance()->setUserName(Value(account.userName));
        // An optional, so the wait can tell "no callback yet" from "a notice with no content".
        std::optional<GetNotice> notice;
        DVLoginAPI::GetNoticeWithSuccess([&](const GetNotice& got) { notice = got; },
                                         [&](const Value&, const Value&) { notice = GetNotice(); });
        ASSERT_TRUE(runUntil([&] { return notice.has_value(); }));
        // Only the account named kNoticeAccount gets kNoticeText with status "1"; every other
        // account's content must be null.
        if (account.userName == tavix::demo::DemoPlatform::kNoticeAccount) {
            EXPECT_EQ(notice->content, Value(tavix::demo::DemoPlatform::kNoticeText));
            EXPECT_EQ(notice->status.description(), "1");
        } else {
            EXPECT_TRUE(notice->content.isNull()) << notice->content.description();
        }
    }
}

// No update is due until the demo announces one; then the SDK information names a URL, which the
// SDK's start takes for a forced update.
TEST_F(DemoPlatformTest, AnAnnouncedUpdateIsNamedInTheSdkInformation) {
    // Returns the url field of the SDK information as text, or "failed: " with the message. The
    // value_or fallback "" is reached only when neither callback ran, and the EXPECT_TRUE on the
    // wait already reports that case.
    auto updateUrl = [&] {
        std::optional<std::string> url;
        DVPayAPI::doGetSdkInfo([&](const Value& data) { url = data["url"].description(); },
                               [&](const Value& message) { url = "failed: " + message.description(); });
        EXPECT_TRUE(runUntil([&] { return url.has_value(); }));
        return url.value_or("");
    };
    // Before any announcement, the url field prints as empty.
    EXPECT_EQ(updateUrl(), "");
    // Changes the demo's state, so the next request for SDK information names an update.
    demo.announceUpdate();
    const std::string url = updateUrl();
    EXPECT_TRUE(URLEncode::isURL(url)) << url;
    // rfind starting at position 0 can only match at the start, so a result of 0 means the URL
    // begins with the server's origin.
    EXPECT_EQ(url.rfind(server.origin(), 0), 0u) << url;
}

// Sub-accounts added in the chooser join the account's list (names of one to eight UTF-16 units,
// at most ten sub-accounts); other accounts keep theirs.
TEST_F(DemoPlatformTest, AddedSubAccountsJoinTheList) {
    // Posts an add request: z is the account, x the sub-account's name, t the platform. The
    // reply's code is 1 on success and 0 on refusal.
    auto add = [&](const std::string& user, const std::string& name) {
        return ask(DVPath::kAddSubAccount, Value::dictionary({{"z", user}, {"x", name}, {"t", "ios"}}));
    };
    // demo01 starts with one sub-account, 主号, so a successful add returns a list of two with the
    // new name second.
    const Value added = add("demo01", "打野号");
    EXPECT_EQ(added["code"].integerValue(), 1);
    ASSERT_TRUE(added["data"].isArray());
    ASSERT_EQ(added["data"].array().size(), 2u);
    EXPECT_EQ(added["data"].array()[1]["nickname"], Value("打野号"));
    EXPECT_EQ(demo.subAccountsOf("demo01"), (std::vector<std::string>{"主号", "打野号"}));
    // demo02 still has only its own sub-account, so sub-accounts are kept per account.
    EXPECT_EQ(demo.subAccountsOf("demo02"), (std::vector<std::string>{"主号"}));

    // An empty name is below the one-unit minimum.
    EXPECT_EQ(add("demo01", "")["code"].integerValue(), 0);
    // Nine CJK characters, each one UTF-16 unit, make nine units, one over the eight allowed.
    EXPECT_EQ(add("demo01", "一二三四五六七八九")["code"].integerValue(), 0) << "nine units";
    // An unknown account is refused, and no list is made for it.
    EXPECT_EQ(add("nobody", "x")["code"].integerValue(), 0);
    // Eight more adds, 号3 through 号10, take demo01 from 2 to 10 sub-accounts. 号10 is three units,
    // within the limit.
    for (int i = 3; i <= 10; ++i) {
        EXPECT_EQ(add("demo01", "号" + std::to_string(i))["code"].integerValue(), 1);
    }
    // An eleventh add is refused with the limit message.
    const Value full = add("demo01", "再来一个");
    EXPECT_EQ(full["code"].integerValue(), 0);
    EXPECT_EQ(full["msg"], Value("小号数量已达上限"));
    // The size is still kMostSubAccounts, so none of the refused adds slipped in.
    EXPECT_EQ(demo.subAccountsOf("demo01").size(), tavix::demo::DemoPlatform::kMostSubAccounts);

    // The chooser and the user centre's page mark the sub-account the last login chose (the main
    // one before any choice); a sub-account of another account is refused and changes nothing.
    const auto lastUsed = [&](const char* user) {
        // Collects the usernames of rows whose lasttime is true, from the chooser first and then
        // the user centre's page. Each list should mark exactly one row, so a consistent result
        // holds the same name twice.
        std::vector<std::string> marked;
        // The two endpoints take the account under different keys (z and username) and keep their
        // rows under different keys (data and c).
        const Value chooser = ask(DVPath::kLoginSubAccounts, Value::dictionary({{"z", user}}));
        const Value page = ask(DVPath::kMySubAccounts, Value::dictionary({{"username", user}}));
        // Pointers to both row lists let one loop body serve both replies.
        for (const Value* rows : {&chooser["data"], &page["c"]}) {
            for (const Value& row : rows->array()) {
                if (row["lasttime"].boolValue()) {
                    marked.push_back(row["username"].description());
                }
            }
        }
        return marked;
    };
    // A form request whose reply field a is 1 when the choice is accepted and 0 when it is
    // refused.
    const auto choose = [&](const char* user, const char* sub) {
        return askForm(DVPath::kSubAccountCheck, Value::dictionary({{"username", user}, {"xh", sub}}))["a"]
            .intValue();
    };
    // Before any choice, both lists mark the main account itself.
    EXPECT_EQ(lastUsed("demo01"), (std::vector<std::string>{"demo01", "demo01"}));
    EXPECT_EQ(choose("demo01", "demo01-3"), 1);
    EXPECT_EQ(lastUsed("demo01"), (std::vector<std::string>{"demo01-3", "demo01-3"}));
    // demo02 is not one of demo01's sub-accounts, so the choice is refused.
    EXPECT_EQ(choose("demo01", "demo02"), 0);
    // The refusal left the earlier mark on demo01-3 unchanged.
    EXPECT_EQ(lastUsed("demo01"), (std::vector<std::string>{"demo01-3", "demo01-3"}));
    // demo01's choice did not touch demo02, which still marks its main account.
    EXPECT_EQ(lastUsed("demo02"), (std::vector<std::string>{"demo02", "demo02"}));
}

// Every pay way of the payment centre can be tried: the balance ways use up the account's coins,
// vouchers and star coins; the provider's app gets a signed order naming the order and its price;
// the web payment page of the order, once confirmed, makes the result poll answer paid.
TEST_F(DemoPlatformTest, EveryPayWayIsOfferedAndEachRoadPays) {
    // Collects each pay way's z in reply order. The vector comparison checks both which ways are
    // offered and their order.
    const Value ways = ask(DVPath::kPayWays, Value::dictionary({{"zz", "demo01"}}));
    std::vector<std::int64_t> styles;
    for (const Value& row : ways["data"].array()) {
        styles.push_back(row["z"].integerValue());
    }
    EXPECT_EQ(styles, (std::vector<std::int64_t>{1, 5, 6, 4, 10}));
    // The balances seeded for demo01 are 1000 in ttb and 20 in djq; the orders below debit these.
    EXPECT_EQ(ways["ttb"], Value(1000));
    EXPECT_EQ(ways["djq"], Value(20));
    // A discount of 1 and billion false mean demo01 gets neither the discount nor the subsidy
    // strip.
    EXPECT_EQ(ways["discount"], Value(1));
    EXPECT_EQ(ways["billion"], Value(false));
    // One account is offered the game's discount and the platform subsidy (not with coupons), so
    // the centre's discount and subsidy strip can be seen; the subsidy applies to coins and money.
    const Value offered = ask(DVPath::kPayWays, Value::dictionary({{"zz", "demo02"}}));
    // Only demo02 is offered the 0.95 discount and the 0.9 subsidy, and coupon false turns coupons
    // off for it.
    EXPECT_EQ(offered["discount"], Value(0.95));
    EXPECT_EQ(offered["billion"], Value(true));
    EXPECT_EQ(offered["b_discount"], Value(0.9));
    EXPECT_EQ(offered["coupon"], Value(false));
    std::vector<std::int64_t> subsidised;
    for (const Value& row : offered["data"].array()) {
        subsidised.push_back(row["c"].integerValue());
    }
    // The per-row c flags follow the rows' reply order: the first three rows are subsidised and
    // the last two are not.
    EXPECT_EQ(subsidised, (std::vector<std::int64_t>{1, 1, 1, 0, 0}));

    using Wallet = tavix::demo::DemoPayments::Wallet;
    struct Case {
        const char* path;
        const char* price;
        // A pointer to a Wallet member, so one loop can read a different balance for each order
        // through .*.
        long Wallet::*balance;
        int status;
        long left;
    } orders[] = {{DVPath::kCoinOrder, "57", &Wallet::coins, 1, 943},
                  {DVPath::kVoucherOrder, "6", &Wallet::vouchers, 1, 14},
                  {DVPath::kStarCoinOrder, "6", &Wallet::starCoins, 1, 4},
                  {DVPath::kStarCoinOrder, "6", &Wallet::starCoins, -4, 4}};
    for (const Case& c : orders) {
        SCOPED_TRACE(c.path);
        // f names the paying account and b the price, as text.
        const Value reply = ask(c.path, Value::dictionary({{"f", "demo01"}, {"b", c.price}}));
        EXPECT_EQ(reply["z"].integerValue(), c.status);
        // The balance is read from the demo's wallet, not from the reply, so the test shows that
        // the debit really happened.
        EXPECT_EQ(demo.payments().walletOf("demo01").*c.balance, c.left);
    }

    // demo01 holds two claimed coupons, of which only the first applies to 6 yuan; demo02 none.
    const Value coupons = ask(DVPath::kPayCoupons, Value::dictionary({{"z", "demo01"}, {"mm", "6.00"}}));
    ASSERT_EQ(coupons["data"].array().size(), 2u);
    EXPECT_EQ(coupons["data"].array()[0]["av"], Value("1"));
    EXPECT_EQ(coupons["data"].array()[1]["av"], Value("0")) << "from 30 yuan";
    // demo02 holds no coupons, so its list is empty rather than missing.
    EXPECT_TRUE(ask(DVPath::kPayCoupons, Value::dictionary({{"z", "demo02"}, {"mm", "6.00"}}))["data"]
                    .array()
                    .empty());

    // A provider app order: c the account, x the order number, b the price, l the subject.
    const Value app =
        ask(DVPath::kAppPayOrder,
            Value::dictionary({{"c", "demo01"}, {"x", "1700000000001234"}, {"b", "6.00"}, {"l", "60 元宝"}}));
    EXPECT_EQ(app["z"], Value(1));
    // The signed order is a query string. The subject "60 元宝" is percent-encoded as UTF-8.
    // notify_url is the confirm URL for this order, escaped with "-._~" as the characters kept,
    // and sign is the literal demo.
    EXPECT_EQ(app["c"],
              Value("out_trade_no=1700000000001234&total_amount=6.00&subject=60%20%E5%85%83%E5%AE%9D"
                    "&notify_url=" +
                    oskit::percentEscaped(server.origin() + "/h5pay/confirm?order=1700000000001234", "-._~") +
                    "&sign=demo"));

    const Value web = ask(DVPath::kWebPayOrder,
                          Value::dictionary({{"c", "demo01"}, {"x", "1700000000005678"}, {"b", "6.00"}}));
    // The web order answers with the payment page URL for its own order number.
    EXPECT_EQ(web["data"], Value(server.paymentPageURL("1700000000005678")));
    // The result poll answers 0 while the order is unconfirmed.
    EXPECT_EQ(ask(DVPath::kWebPayResult, Value::dictionary({{"z", "demo01"}}))["z"], Value(0));
    httplib::Client client(server.origin());
    // Posting to the confirm path with the order number is what the payment page does once it is
    // confirmed.
    ASSERT_TRUE(client.Post("/h5pay/confirm?order=1700000000005678"));
    EXPECT_EQ(ask(DVPath::kWebPayResult, Value::dictionary({{"z", "demo01"}}))["z"], Value(1));
    // The poll is per account, so demo02 still answers 0 after demo01's order was paid.
    EXPECT_EQ(ask(DVPath::kWebPayResult, Value::dictionary({{"z", "demo02"}}))["z"], Value(0));
}

// The coupon centre, "my coupons", the payment centre's choice and the Mine page's total read one
// book: a coupon claimed in the centre is offered when paying, and one paid with is gone from all
// of them (a provider's order only once the provider confirmed it). A coupon that is not usable
// charges nothing.
TEST_F(DemoPlatformTest, EveryCouponScreenReadsTheOneCouponBook) {
    // Every cid offered when paying 648, whatever its av, so the list shows which coupons the
    // account holds unused.
    auto offered = [&](const char* user) {
        std::vector<std::string> cids;
        const Value reply = ask(DVPath::kPayCoupons, Value::dictionary({{"z", user}, {"mm", "648"}}));
        for (const Value& row : reply["data"].array()) {
            cids.push_back(row["cid"].description());
        }
        return cids;
    };
    // Walks the status-1 pages of "my coupons". Each reply updates the page count, capped at 3 so
    // a large total_page can't make the loop run long; a total of 0 stops after the first page.
    auto usable = [&](const char* user) {
        std::vector<std::string> cids;
        std::int64_t pages = 1;
        for (std::int64_t page = 1; page <= pages; ++page) {
            const Value reply =
                askForm(DVPath::kMyCoupons,
                        Value::dictionary({{"username", user}, {"status", "1"}, {"pagecode", page}}));
            pages = std::min<std::int64_t>(reply["total_page"].integerValue(), 3);
            for (const Value& row : reply["lists"].array()) {
                cids.push_back(row["cid"].description());
            }
        }
        return cids;
    };
    // Only coupons whose is_get is "1" in the coupon centre, that is, the ones this account has
    // claimed.
    auto claimed = [&](const char* user) {
        std::vector<std::string> cids;
        const Value reply = askForm(DVPath::kCouponList, Value::dictionary({{"username", user}}));
        for (const Value& row : reply["c"]["data"].array()) {
            if (row["is_get"] == Value("1")) {
                cids.push_back(row["cid"].description());
            }
        }
        return cids;
    };
    // The Mine page's total as "count/money", for example "2/6" for two coupons worth 6 together.
    auto total = [&](const char* user) {
        const Value coupon = ask(DVPath::kUserHome, Value::dictionary({{"username", user}}))["c"]["coupon"];
        return coupon["count"].description() + "/" + coupon["money"].description();
    };
    using Cids = std::vector<std::string>;

    // All four screens agree at the start: demo01 holds coupons 1 and 2, worth 6 together.
    EXPECT_EQ(offered("demo01"), (Cids{"1", "2"}));
    EXPECT_EQ(usable("demo01"), (Cids{"1", "2"}));
    EXPECT_EQ(claimed("demo01"), (Cids{"1", "2"}));
    EXPECT_EQ(total("demo01"), "2/6");

    EXPECT_EQ(offered("demo03"), Cids{});
    // demo03 claims coupon 4 in the centre, and it is then offered when paying. A total of "1/15"
    // makes coupon 4 worth 15.
    EXPECT_EQ(ask(DVPath::kTakeCoupon, Value::dictionary({{"username", "demo03"}, {"cid", "4"}}))["a"],
              Value(1));
    EXPECT_EQ(offered("demo03"), Cids{"4"});
    EXPECT_EQ(total("demo03"), "1/15");
    EXPECT_EQ(ask(DVPath::kTakeAllCoupons, Value::dictionary({{"username", "demo03"}}))["a"], Value(1));
    // Claiming all gives demo03 coupons 1 through 6, with coupon 4 from before listed once.
    EXPECT_EQ(usable("demo03"), (Cids{"1", "2", "3", "4", "5", "6"}));

    // Paid with coins: used at once; the same coupon again is refused and charges nothing.
    const Value paid =
        ask(DVPath::kCoinOrder, Value::dictionary({{"f", "demo01"}, {"b", "50"}, {"cid", "1"}}));
    // A coin order of 50 using coupon 1 succeeds.
    EXPECT_EQ(paid["z"], Value(1));
    const Value again =
        ask(DVPath::kCoinOrder, Value::dictionary({{"f", "demo01"}, {"b", "50"}, {"cid", "1"}}));
    // The same coupon again answers −3. Coins moved only once, from 1000 to 950, so the refused
    // order charged nothing.
    EXPECT_EQ(again["z"], Value(-3));
    EXPECT_EQ(demo.payments().walletOf("demo01").coins, 950);
    EXPECT_EQ(offered("demo01"), Cids{"2"});
    EXPECT_EQ(usable("demo01"), Cids{"2"});
    // The total went from 2/6 to 1/5, so coupon 1 was worth 1 and coupon 2 is worth 5.
    EXPECT_EQ(total("demo01"), "1/5");
    const Value used = askForm(DVPath::kMyCoupons,
                               Value::dictionary({{"username", "demo01"}, {"status", "2"}, {"pagecode", 1}}));
    ASSERT_FALSE(used["lists"].array().empty());
    // In the used list the cid comes back as the number 1, not the text "1" that the other screens
    // give.
    EXPECT_EQ(used["lists"].array()[0]["cid"], Value(1));
    // Expired coupons ended before today's coupons began.
    const Value expired = askForm(
        DVPath::kMyCoupons, Value::dictionary({{"username", "demo01"}, {"status", "0"}, {"pagecode", 1}}));
    ASSERT_FALSE(expired["lists"].array().empty());
    for (const Value& row : expired["lists"].array()) {
        // end_time is compared as text with a fixed day, which works because both are zero-padded
        // year-month-day strings.
        EXPECT_LT(row["end_time"].description(), "2026-12-01") << row.description();
    }

    // The provider's order keeps the coupon until the provider confirms it (a cancel leaves it).
    const Value app =
        ask(DVPath::kAppPayOrder,
            Value::dictionary({{"c", "demo01"}, {"x", "1700000000009999"}, {"b", "25.00"}, {"cid", "2"}}));
    // A provider order of 25.00 naming coupon 2 is accepted, but the coupon stays offered because
    // the provider has not confirmed yet.
    EXPECT_EQ(app["z"], Value(1));
    EXPECT_EQ(offered("demo01"), Cids{"2"});
    // Confirming that order number consumes coupon 2. It is then gone from the offer and the total
    // drops to 0/0.
    server.confirmWebPayment("1700000000009999");
    EXPECT_EQ(offered("demo01"), Cids{});
    EXPECT_EQ(total("demo01"), "0/0");
    // A coupon paying the whole order is used at once; one never claimed is refused.
    EXPECT_EQ(ask(DVPath::kWebPayOrder,
                  Value::dictionary({{"c", "demo03"}, {"x", "1"}, {"b", "0"}, {"cid", "3"}}))["code"],
              Value(11));
    EXPECT_EQ(offered("demo03"), (Cids{"1", "2", "4", "5", "6"}));
    // demo02 never claimed coupon 1, so its web order naming it answers code 0.
    EXPECT_EQ(ask(DVPath::kWebPayOrder,
                  Value::dictionary({{"c", "demo02"}, {"x", "2"}, {"b", "6.00"}, {"cid", "1"}}))["code"],
              Value(0));
}

// A refused login carries its message where the login reads it; a one-tap account (the proposed
// name, the player's password) logs in at once, and its name is then taken.
TEST_F(DemoPlatformTest, RefusedLoginsSayWhyAndOneTapAccountsRegisterAndLogIn) {
    // Returns "in:" plus the logged-in name, or "message/code" from the failure callback, so the
    // code the login reads is checked as well.
    auto login = [&](const std::string& user, const std::string& password) {
        std::string outcome;
        DVLoginAPI::LonginWithUsername(
            Value(user), Value(password),
            [&](const LoginResult& result) { outcome = "in:" + result.userName.description(); },
            [&](const Value& message, const Value& code) {
                outcome = message.description() + "/" + code.description();
            });
        EXPECT_TRUE(runUntil([&] { return !outcome.empty(); }));
        return outcome;
    };
    // Returns "registered" or the refusal message.
    auto enroll = [&](const std::string& user, const std::string& password) {
        std::string outcome;
        DVLoginAPI::registerNewWithUsername(
            Value(user), Value(password), [&](const RegisterResult&) { outcome = "registered"; },
            [&](const Value& message) { outcome = message.description(); });
        EXPECT_TRUE(runUntil([&] { return !outcome.empty(); }));
        return outcome;
    };
    EXPECT_EQ(login("demo01", "demo124"), "账号或密码错误/0");
    // An unknown user gets the same message and code as a wrong password.
    EXPECT_EQ(login("nobody1", "demo123"), "账号或密码错误/0");

    // Asks for a one-tap proposal: z 1 means success, and b carries the proposed name.
    const Value proposal = ask(DVPath::kOneTapRegister, Value::dictionary({{"z", "app"}}));
    EXPECT_EQ(proposal["z"].integerValue(), 1);
    const std::string name = proposal["b"].description();
    // size() counts bytes, so the proposed name is eight single-byte characters.
    EXPECT_EQ(name.size(), 8u) << name;

    struct Case {
        std::string user;
        std::string password;
        const char* outcome;
    };
    // The order matters. The five-character password is one short of six. tv12 is too short a
    // name, the space is not a letter or digit, and demo01 already exists. The fifth case
    // registers the proposed name, so the sixth finds it taken.
    for (const Case& c :
         {Case{name, "12345", "密码不能少于6位"}, Case{"tv12", "123456", "用户名须为6到20位字母或数字"},
          Case{"tv 123456", "123456", "用户名须为6到20位字母或数字"},
          Case{"demo01", "123456", "用户名已存在"}, Case{name, "chosen1", "registered"},
          Case{name, "chosen2", "用户名已存在"}}) {
        EXPECT_EQ(enroll(c.user, c.password), c.outcome) << c.user << " " << c.password;
    }
    // The password chosen at registration logs in at once.
    EXPECT_EQ(login(name, "chosen1"), "in:" + name);
    // A newly registered account starts with only its own sub-account, 主号.
    EXPECT_EQ(demo.subAccountsOf(name), (std::vector<std::string>{"主号"}));
}

// The Mine page's data follows the account: binding with the demo code shows the masked phone,
// unbinding takes it away; the task page's sign is the one the SDK makes.
TEST_F(DemoPlatformTest, TheMinePageBindsAndUnbindsWithTheDemoCode) {
    using tavix::demo::DemoUserCentre;
    const auto home = [&] {
        return ask(DVPath::kUserHome, Value::dictionary({{"username", "demo01"}}))["c"]["uinfo"];
    };
    // Asks for a verification code. type 4 is used for binding by number, and type 7 by account
    // name with an empty number.
    const auto code = [&](Value number, Value name, const char* type) {
        std::string outcome;
        DVLoginAPI::getSdkCodeWithNumber(
            std::move(number), std::move(name), Value(type),
            [&](const DVBaseResponse& response) { outcome = response.mesage.description(); },
            [&](const Value& message) { outcome = message.description(); });
        EXPECT_TRUE(runUntil([&] { return !outcome.empty(); }));
        return outcome;
    };
    Value before = home();
    // money comes back as the text "1000", and weidu as kUnreadMessages.
    EXPECT_EQ(before["money"], Value("1000"));
    EXPECT_EQ(before["weidu"], Value(DemoUserCentre::kUnreadMessages));
    EXPECT_NE(before["vippic"].description(), "");
    EXPECT_EQ(before["ismobile"], Value(0));

    // Ten digits are refused; the eleven-digit number below is accepted.
    EXPECT_EQ(code(Value("1381234567"), Value(""), "4"), "手机号格式不正确");
    EXPECT_EQ(code(Value("13812345678"), Value(""), "4"), "验证码已发送");
    const auto bind = [&](const char* code) {
        return ask(
            DVPath::kBindPhone,
            Value::dictionary({{"username", "demo01"}, {"tel", "13812345678"}, {"newcode", code}}))["b"];
    };
    // Any code other than kDemoCode is refused, and the phone is not bound.
    EXPECT_EQ(bind("000000"), Value("验证码错误"));
    EXPECT_EQ(bind(DemoUserCentre::kDemoCode), Value("绑定成功"));
    Value bound = home();
    EXPECT_EQ(bound["ismobile"], Value(1));
    // The masked phone keeps the first three and last four digits: 13812345678 becomes
    // 138****5678.
    EXPECT_EQ(bound["mobile"], Value("138****5678"));

    // A type 7 code for demo01 is sent only while a phone is bound; after unbinding, the same
    // request is refused.
    EXPECT_EQ(code(Value(""), Value("demo01"), "7"), "验证码已发送");
    EXPECT_EQ(ask(DVPath::kUnbindPhone,
                  Value::dictionary({{"username", "demo01"}, {"code", DemoUserCentre::kDemoCode}}))["b"],
              Value("解绑成功"));
    EXPECT_EQ(home()["ismobile"], Value(0));
    EXPECT_EQ(code(Value(""), Value("demo01"), "7"), "该账号未绑定手机号");

    httplib::Client client(server.origin());
    // The sign is the MD5 of username, the task page's appkey and logintime joined in that order.
    // The page is asked with the same username and logintime, so the server can recompute it.
    const std::string sign = URLEncode::md5String(
        "username=demo01&appkey=" + DVSettings::current().taskPageKey + "&logintime=1765600000");
    const auto page =
        client.Get("/sdkapicoupon2/Agreement/rw?username=demo01&logintime=1765600000&sign=" + sign);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The body holds the task page's title, so the page itself was served, not just a 200 status.
    EXPECT_NE(page->body.find("每日任务"), std::string::npos);
}

// The login window's phone page and password reset work with the demo code: a phone no account has
// logs in to a new account bound to it, a bound phone logs in to its account and resets its password.
TEST_F(DemoPlatformTest, PhonesLogInAndResetPasswordsWithTheDemoCode) {
    using tavix::demo::DemoUserCentre;
    // Returns "in:" plus the logged-in user name, or the refusal message.
    auto phoneLogin = [&](const char* phone, const char* code) {
        std::string outcome;
        DVLoginAPI::doPhoneYzmLoginWithNumber(
            Value(phone), Value(code),
            [&](const LoginResult& result) { outcome = "in:" + result.userName.description(); },
            [&](const Value& message, const Value&) { outcome = message.description(); });
        EXPECT_TRUE(runUntil([&] { return !outcome.empty(); }));
        return outcome;
    };
    auto passwordLogin = [&](const char* user, const char* password) {
        std::string outcome;
        DVLoginAPI::LonginWithUsername(
            Value(user), Value(password), [&](const LoginResult&) { outcome = "in"; },
            [&](const Value& message, const Value&) { outcome = message.description(); });
        EXPECT_TRUE(runUntil([&] { return !outcome.empty(); }));
        return outcome;
    };
    // A password reset by phone and code; the reply's b is the message shown.
    auto reset = [&](const char* phone, const char* code, const char* password) {
        return ask(DVPath::kForgetPassword,
                   Value::dictionary({{"phone", phone}, {"yzm", code}, {"password", password}}))["b"]
            .description();
    };
    auto sendCode = [&](const char* phone, const char* type) {
        std::string outcome;
        DVLoginAPI::getSdkCodeWithNumber(
            Value(phone), Value(""), Value(type),
            [&](const DVBaseResponse& response) { outcome = response.mesage.description(); },
            [&](const Value& message) { outcome = message.description(); });
        EXPECT_TRUE(runUntil([&] { return !outcome.empty(); }));
        return outcome;
    };
    const char* kCode = DemoUserCentre::kDemoCode;
    // Twelve digits are refused, eleven are accepted (type 8).
    EXPECT_EQ(sendCode("139001390001", "8"), "手机号格式不正确");
    EXPECT_EQ(sendCode("13900139000", "8"), "验证码已发送");
    // Ten digits are refused before the code is even checked.
    EXPECT_EQ(phoneLogin("1390013900", kCode), "手机号格式不正确");
    EXPECT_EQ(phoneLogin("13900139000", "000000"), "验证码错误");
    // A phone with no account logs in to a new account named by the phone itself.
    EXPECT_EQ(phoneLogin("13900139000", kCode), "in:13900139000");
    // A second login reaches the same account rather than making another.
    EXPECT_EQ(phoneLogin("13900139000", kCode), "in:13900139000") << "the same account again";
    EXPECT_EQ(demo.userCentre().phoneOf("13900139000"), "13900139000");
    // The new account is named by its masked phone and has no real name until it gives one.
    const auto home = [&] {
        return ask(DVPath::kUserHome, Value::dictionary({{"username", "13900139000"}}))["c"]["uinfo"];
    };
    // The new account's display name is its masked phone.
    EXPECT_EQ(home()["nicename"], Value("139****9000"));
    EXPECT_FALSE(home()["id_card"].boolValue());
    // Set so the real-name post applies to the new phone account.
    ShareVale::sharedInstance()->setUserName(Value("13900139000"));
    bool verified = false;
    DVLoginAPI::postRealNameToServerWithRealName(
        Value("张三"), Value("11010119900307001X"), [&](const rzResult&) { verified = true; },
        [](const Value&) {});
    // ASSERT, because the id_card check below means nothing without a successful verification.
    ASSERT_TRUE(runUntil([&] { return verified; }));
    EXPECT_TRUE(home()["id_card"].boolValue());

    // Type 5 codes and resets both refuse a phone that no account is bound to.
    EXPECT_EQ(sendCode("13812345678", "5"), DemoUserCentre::kNoAccountForPhone);
    EXPECT_EQ(reset("13812345678", kCode, "newpass1"), DemoUserCentre::kNoAccountForPhone);
    // Binding demo02 to this phone is what makes type 5 codes, phone login and resets work for it.
    ASSERT_EQ(
        ask(DVPath::kBindPhone,
            Value::dictionary({{"username", "demo02"}, {"tel", "13812345678"}, {"newcode", kCode}}))["b"],
        Value("绑定成功"));
    EXPECT_EQ(sendCode("13812345678", "5"), "验证码已发送");
    // A bound phone logs in to its existing account instead of creating a new one.
    EXPECT_EQ(phoneLogin("13812345678", kCode), "in:demo02");
    EXPECT_EQ(reset("13812345678", "000000", "newpass1"), "验证码错误");
    // The five-character "short" is under the six-character minimum, even with the right code.
    EXPECT_EQ(reset("13812345678", kCode, "short"), "密码不能少于6位");
    // After two refused resets, the seeded password still works.
    EXPECT_EQ(passwordLogin("demo02", "demo456"), "in") << "refused resets change nothing";
    EXPECT_EQ(reset("13812345678", kCode, "newpass1"), "密码修改成功");
    // After the successful reset the old password is refused and only newpass1 works.
    EXPECT_EQ(passwordLogin("demo02", "demo456"), "账号或密码错误");
    EXPECT_EQ(passwordLogin("demo02", "newpass1"), "in");
}

// The user centre's lists keep each account's state: reading a message lowers the home's unread
// count, a gift card gives its code once, and a record filter lists that source only.
TEST_F(DemoPlatformTest, MessagesGiftCardsAndRecordsFollowTheAccount) {
    using tavix::demo::DemoMessages;
    // weidu from the user centre's home, the unread count the Mine page shows.
    const auto unread = [&](const char* user) {
        return ask(DVPath::kUserHome, Value::dictionary({{"username", user}}))["c"]["uinfo"]["weidu"];
    };
    EXPECT_EQ(unread("demo02"), Value(DemoMessages::kUnread));
    const Value first =
        askForm(DVPath::kMessageList, Value::dictionary({{"username", "demo02"}, {"pagecode", 1}}));
    // The first page is full, holding exactly kPerPage messages.
    EXPECT_EQ(first["c"].count(), static_cast<std::size_t>(DemoMessages::kPerPage));
    EXPECT_EQ(first["allnum"].intValue(), 2);
    // Message 1 is still unread before it is read below.
    EXPECT_EQ(first["c"].at(0)["status"], Value("0"));
    // The detail page the message links to must exist on the server.
    ASSERT_TRUE(server.pageAt(std::string(tavix::test::FakePlatformServer::kBasePath) + "Mynews/detail/1"));
    EXPECT_EQ(
        askForm(DVPath::kReadMessage, Value::dictionary({{"id", 1}, {"username", "demo02"}}))["a"].intValue(),
        1);
    // Reading message 1 lowers demo02's count by exactly one.
    EXPECT_EQ(unread("demo02"), Value(DemoMessages::kUnread - 1));
    // demo03's count is unchanged, so read marks are kept per account.
    EXPECT_EQ(unread("demo03"), Value(DemoMessages::kUnread));

    const auto receive = [&](const char* user, int card) {
        return ask(DVPath::kReceiveGiftCard, Value::dictionary({{"cardid", card}, {"username", user}}));
    };
    const Value given = receive("demo02", 3);
    EXPECT_EQ(given["a"].intValue(), 1);
    // A second receive of the same card by the same account answers 0.
    EXPECT_EQ(receive("demo02", 3)["a"].intValue(), 0);
    // Another account can still receive card 3.
    EXPECT_EQ(receive("demo03", 3)["a"].intValue(), 1);
    const Value cards = askForm(DVPath::kGiftCards, Value::dictionary({{"username", "demo02"}, {"lx", 2}}));
    ASSERT_TRUE(cards.isArray());
    // The card list with lx 2 holds the code given by the receive above.
    EXPECT_EQ(cards.at(0)["code"], given["c"]);
    // codeOf gives different codes for different accounts receiving the same card.
    EXPECT_NE(tavix::demo::DemoActivities::codeOf("demo02", 3),
              tavix::demo::DemoActivities::codeOf("demo03", 3));
    // An lx the demo has no list for does not answer with an array.
    EXPECT_FALSE(
        askForm(DVPath::kGiftCards, Value::dictionary({{"username", "demo02"}, {"lx", 9}})).isArray());

    const Value exchanged =
        askForm(DVPath::kVoucherIncomeRecords,
                Value::dictionary({{"username", "demo02"}, {"screen", 2}, {"pagecode", 1}}));
    // Screen 2 is non-empty, and every row carries that source's remark.
    ASSERT_GT(exchanged["c"]["lists"].count(), 0u);
    for (const Value& record : exchanged["c"]["lists"].array()) {
        EXPECT_EQ(record["remark"], Value("金币兑换"));
    }
    // Screen 0 has kPages pages in all.
    EXPECT_EQ(askForm(DVPath::kVoucherIncomeRecords,
                      Value::dictionary({{"username", "demo02"}, {"screen", 0}}))["c"]["total_page"],
              Value(tavix::demo::DemoRecords::kPages));
}

// The money records show what the player did: a payment from a balance heads its book (of that
// account only), a top-up heads the coin income; no record is dated after now, newest first; and a
// page opening with "screen" 0 lists the source its menu names then, the first.
TEST_F(DemoPlatformTest, RecordsListWhatTheAccountDidAndNothingLaterThanNow) {
    // The reply's c for one page of a record book, filtered by screen.
    const auto records = [&](const char* path, const char* user, int screen, int page) {
        return askForm(path,
                       Value::dictionary({{"username", user}, {"screen", screen}, {"pagecode", page}}))["c"];
    };
    // Each entry names an order path, the price to pay, the book it should head and the remark it
    // should carry. The coin and star-coin remarks include the k text "60 元宝" sent with the order.
    const struct {
        const char* order;
        const char* price;
        const char* book;
        const char* remark;
    } payments[] = {{DVPath::kCoinOrder, "57", DVPath::kCoinSpendingRecords, "游戏消费-60 元宝"},
                    {DVPath::kVoucherOrder, "6", DVPath::kVoucherSpendingRecords, "游戏充值"},
                    {DVPath::kStarCoinOrder, "4", DVPath::kStarCoinSpendingRecords, "游戏消费-60 元宝"}};
    for (const auto& paid : payments) {
        SCOPED_TRACE(paid.order);
        ASSERT_EQ(
            ask(paid.order, Value::dictionary({{"f", "demo01"}, {"b", paid.price}, {"k", "60 元宝"}}))["z"],
            Value(1));
        // The first row of page 1 is the newest, so the payment just made heads demo01's book.
        const Value first = records(paid.book, "demo01", 0, 1)["lists"].at(0);
        EXPECT_EQ(first["remark"], Value(paid.remark));
        // money matches the price text exactly, for example "57".
        EXPECT_EQ(first["money"], Value(paid.price));
        // demo02's newest row is not this record, so the payment went into demo01's book only.
        EXPECT_NE(records(paid.book, "demo02", 0, 1)["lists"].at(0), first);
    }
    // credit changes demo01's coins directly, without an order; the coin income book must then
    // list it first with money "300".
    demo.payments().credit("demo01", 300);
    const Value topUp = records(DVPath::kCoinIncomeRecords, "demo01", 0, 1)["lists"].at(0);
    EXPECT_EQ(topUp["remark"], Value("平台币充值"));
    EXPECT_EQ(topUp["money"], Value("300"));

    // Taken once, before all the books are walked, as the upper bound for every first row.
    const std::string now = nowText();
    for (const char* path :
         {DVPath::kCoinIncomeRecords, DVPath::kCoinSpendingRecords, DVPath::kStarCoinIncomeRecords,
          DVPath::kStarCoinSpendingRecords, DVPath::kVoucherIncomeRecords, DVPath::kVoucherSpendingRecords}) {
        SCOPED_TRACE(path);
        // Screen 0 answers exactly as screen 1, the first source on the menu.
        EXPECT_EQ(records(path, "demo01", 0, 1), records(path, "demo01", 1, 1));
        // Starting from now, each row must not be later than the one before it, so rows run newest
        // first and the first is not after now.
        std::string previous = now;
        const Value firstPage = records(path, "demo01", 0, 1);
        ASSERT_GE(firstPage["total_page"].intValue(), 1);
        // Walks every page, so the order holds across page breaks too.
        for (std::int64_t page = 1; page <= firstPage["total_page"].intValue(); ++page) {
            const Value rows = records(path, "demo01", 0, static_cast<int>(page))["lists"];
            for (const Value& row : rows.array()) {
                const std::string time = row["time"].description();
                EXPECT_LE(time, previous) << "after " << previous;
                previous = time;
            }
        }
    }
}

// The messages and the activity posts are dated newest first and none after now (a date alone is
// compared as that day's start, so none later than today).
TEST_F(DemoPlatformTest, MessagesAndActivitiesAreDatedNothingAfterNow) {
    const struct {
        const char* path;
        // When null, the rows are the reply's c itself rather than a keyed field.
        const char* rows;  // the rows' key in the reply; none: the reply's "c"
        const char* time;
    } lists[] = {{DVPath::kMessageList, nullptr, "addtime"}, {DVPath::kActivities, "lists", "post_date"}};
    const std::string now = nowText();
    for (const auto& list : lists) {
        SCOPED_TRACE(list.path);
        std::string previous = now;
        std::size_t dated = 0;
        // Two pages, so the order is also checked across the page break.
        for (int page = 1; page <= 2; ++page) {
            const Value reply =
                askForm(list.path, Value::dictionary({{"username", "demo01"}, {"pagecode", page}}));
            const Value& rows = list.rows ? reply[list.rows] : reply["c"];
            for (const Value& row : rows.array()) {
                const std::string time = row[list.time].description();
                EXPECT_LE(time, previous) << "after " << previous;
                previous = time;
                ++dated;
            }
        }
        // More than four dated rows, so the ordering check compared enough rows to mean something.
        EXPECT_GT(dated, 4u);
    }
}

// The strategy tab's data: a posted review is kept and listed first by time, a reply joins its
// review's replies, and each player likes a review once.
TEST_F(DemoPlatformTest, ReviewsKeepPostsRepliesAndOneLikePerPlayer) {
    // One page of reviews for a user. px 1 orders by likes and px 0 by time. The user matters for
    // isgood.
    const auto reviews = [&](int px, const char* user) {
        return askForm(DVPath::kComments,
                       Value::dictionary({{"username", user}, {"px", px}, {"pagecode", 1}}))["c"];
    };
    const Value popular = reviews(1, "demo02");
    ASSERT_GT(popular["lists"].count(), 1u);
    // With px 1 the first review has at least as many likes (good) as the second.
    EXPECT_GE(popular["lists"].at(0)["good"].intValue(), popular["lists"].at(1)["good"].intValue());
    EXPECT_EQ(popular["total_page"].intValue(), 2);

    const auto post = [&](Value parameters) { return askForm(DVPath::kPostComment, std::move(parameters)); };
    // Empty content is refused with a of 0.
    EXPECT_EQ(post(Value::dictionary({{"username", "demo02"}, {"content", ""}}))["a"].intValue(), 0);
    // Content with an emoji outside the Basic Multilingual Plane is kept whole, as the check of
    // newest shows.
    EXPECT_EQ(post(Value::dictionary({{"username", "demo02"}, {"content", "新评论😀"}}))["a"].intValue(), 1);
    // With px 0 the review just posted comes first, with the poster's name in full_name.
    const Value newest = reviews(0, "demo02")["lists"].at(0);
    EXPECT_EQ(newest["content"], Value("新评论😀"));
    EXPECT_EQ(newest["full_name"], Value("demo02"));

    // The new review's id, reused as pid for a reply and as comments_id for likes.
    const Value id = newest["id"];
    EXPECT_EQ(
        post(Value::dictionary({{"username", "demo03"}, {"content", "同意"}, {"pid", id}}))["a"].intValue(),
        1);
    // A reply to a review id that doesn't exist is refused.
    EXPECT_EQ(
        post(Value::dictionary({{"username", "demo03"}, {"content", "x"}, {"pid", 9999}}))["a"].intValue(),
        0);
    const Value replies =
        askForm(DVPath::kCommentReplies, Value::dictionary({{"comments_id", id}, {"pagecode", 1}}));
    // The review has exactly the one reply posted above.
    ASSERT_EQ(replies["c"]["lists"].count(), 1u);
    EXPECT_EQ(replies["c"]["lists"].at(0)["content"], Value("同意"));

    const auto like = [&](const char* user) {
        return askForm(DVPath::kLikeComment,
                       Value::dictionary({{"username", user}, {"comments_id", id}}))["a"]
            .intValue();
    };
    // A second like from the same player answers 0 and adds nothing.
    EXPECT_EQ(like("demo02"), 1);
    EXPECT_EQ(like("demo02"), 0);
    EXPECT_EQ(like("demo03"), 1);
    const Value again = reviews(0, "demo02")["lists"].at(0);
    // Two players liked it, so good is 2. isgood is 1 for demo02, who liked it.
    EXPECT_EQ(again["good"].intValue(), 2);
    EXPECT_EQ(again["isgood"].intValue(), 1);
    // demo04 did not like the review, so isgood is 0 for the same review.
    EXPECT_EQ(reviews(0, "demo04")["lists"].at(0)["isgood"].intValue(), 0);

    // Asking for page 2 of the guides returns it as now_page, and it is the last page.
    const Value guides = askForm(DVPath::kGuides, Value::dictionary({{"pagecode", 2}}));
    EXPECT_EQ(guides["now_page"].intValue(), 2);
    EXPECT_EQ(guides["total_page"].intValue(), 2);
    ASSERT_GT(guides["lists"].count(), 0u);
    // The Agreement/yz page must exist on the server as well.
    EXPECT_TRUE(server.pageAt(std::string(tavix::test::FakePlatformServer::kBasePath) + "Agreement/yz"));
}
