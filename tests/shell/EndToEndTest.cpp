// The game's messages through the whole app: the bridge, the application delegate, the
// game-service client and the operator's server client, against the fake operator server.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/ValueJson.h"
#include "shell/qy_sdk/QYSettings.h"
#include "shell/qy_sdk/SDKCategory.h"
#include "shell/qy_sdk/StatisticsSDKAPI.h"
#include "shell/qy_sdk/timer.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/operator/FakeOperatorServer.h"
#include "tests/support/ValuePrinter.h"

using namespace shelltest;
using oskit::Value;
using tavix::test::FakeOperatorServer;

namespace {

// The app with its own game-service client (a fresh one, with a fresh online counter) and the
// operator's server client pointed at a fake operator server that checks the app's signatures.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        setGameServiceClient(nullptr);
        StatisticsSDKAPI::setSharedInstance(&client);
        timer::setSharedInstance(&counter);
        server.setAppKey(ShellSettings::shared().channelKey);
        // As the channel's start would have set it.
        SDKCategory::shareSingle().pf = ShellSettings::shared().channelKey;
        ASSERT_TRUE(server.start());
        QYSettings::setCurrent(server.settings());
        for (const char* name : {"sdksubmitUserInfoSuccess", "creatOrderCallBack"}) {
            observations.push_back(oskit::NotificationCenter::defaultCenter().observe(
                name, nullptr, [this](const oskit::Notification& note) { posted.push_back(note); }));
        }
        ASSERT_TRUE(shell.launch());
        shell.tick();
    }
    void TearDown() override {
        observations.clear();
        QYSettings::reset();
        SDKCategory::shareSingle().pf = Value();
        timer::setSharedInstance(nullptr);
        StatisticsSDKAPI::setSharedInstance(nullptr);
    }

    // Runs the main loop until a notification of that name was posted (a guard against hanging).
    const oskit::Notification* waitFor(const std::string& name) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            for (const oskit::Notification& note : posted) {
                if (note.name == name) {
                    return &note;
                }
            }
            oskit::RunLoop::main().runOnce(0.02);
        }
        return nullptr;
    }

    ShellFixture shell;
    StatisticsSDKAPI client;
    timer counter;
    FakeOperatorServer server;
    std::vector<oskit::NotificationCenter::Observation> observations;
    std::vector<oskit::Notification> posted;
};

TEST_F(EndToEnd, ARoleReportReachesTheOperatorAndComesBackSubmittedWithTheOnlineCounterRunning) {
    shell.gameSends("reportRole", R"({"type":2,"server_id":"s1","server_name":"North Gate","role_id":"r9",
        "role_name":"Ann \"the\" Lee","role_level":"12","role_vip_level":"3"})");
    const oskit::Notification* submitted = waitFor("sdksubmitUserInfoSuccess");
    ASSERT_NE(submitted, nullptr);
    EXPECT_EQ(submitted->userInfo["code"].description(), "1");
    ASSERT_EQ(server.count(FakeOperatorServer::kUploadRole), 1u);
    const FakeOperatorServer::Received request = server.received(FakeOperatorServer::kUploadRole)[0];
    EXPECT_TRUE(request.signatureValid);
    // The role reaches the server whole: its name keeps its spaces and quotes.
    EXPECT_NE(request.body.find("Ann \\\"the\\\" Lee"), std::string::npos) << request.body;
    EXPECT_NE(request.body.find("North Gate"), std::string::npos) << request.body;
    EXPECT_TRUE(counter.isRunning());
}

// A game reporting its role in a loop: one request is on its way at a time, and the reports made
// meanwhile reach the server as one, the latest.
TEST_F(EndToEnd, RoleReportsMadeInALoopReachTheOperatorAsTheFirstAndTheLatest) {
    // The server holds its replies until the app has handled every report of the game's loop.
    std::atomic<bool> release{false};
    server.replyWith(FakeOperatorServer::kUploadRole, [&release](const FakeOperatorServer::Received&) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!release && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FakeOperatorServer::Reply reply;
        reply.value = FakeOperatorServer::envelope(1, "ok");
        return reply;
    });
    shell.eval("for (var level = 1; level <= 50; ++level) send('reportRole', JSON.stringify({type: 2, "
               "server_id: 's1', server_name: 'North', role_id: 'r9', role_name: 'Ann', role_level: String(level)}));");
    auto runUntil = [](auto done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                                std::chrono::duration<double>(seconds));
        while (!done() && std::chrono::steady_clock::now() < end) {
            oskit::RunLoop::main().runOnce(0.02);
        }
        return done();
    };
    ASSERT_TRUE(runUntil([this] { return client.info() && client.info()->roleLv == 50; }));
    release = true;
    auto submitted = [this] {
        return std::count_if(posted.begin(), posted.end(),
                             [](const oskit::Notification& note) { return note.name == "sdksubmitUserInfoSuccess"; });
    };
    ASSERT_TRUE(runUntil([&] { return submitted() == 2; }));
    // Nothing more comes after the latest.
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(submitted(), 2);
    const std::vector<FakeOperatorServer::Received> requests = server.received(FakeOperatorServer::kUploadRole);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].bodyJson["role_level"], Value("1"));
    EXPECT_EQ(requests[1].bodyJson["role_level"], Value("50"));
    EXPECT_TRUE(requests[1].signatureValid);
}

TEST_F(EndToEnd, AnOrderTheOperatorRefusesComesBackAsAFailedOrder) {
    server.reply(FakeOperatorServer::kCreateOrder, FakeOperatorServer::envelope("0", "下单失败"));
    shell.gameSends("pay", R"({"uid":"u1","cp_orderid":"CP-1","game_orderid":"G-1","server_id":"s1","role_id":"r9",
        "role_name":"Ann","amount":"6.50","goods_id":"g60","goods_name":"60 stars","goods_num":1})");
    const oskit::Notification* result = waitFor("creatOrderCallBack");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->userInfo["code"].intValue(), 1) << "a refusal is read as a failed order";
    ASSERT_EQ(server.count(FakeOperatorServer::kCreateOrder), 1u);
    const Value body = server.received(FakeOperatorServer::kCreateOrder)[0].bodyJson;
    EXPECT_EQ(body["amount"], Value("6.50"));
    EXPECT_EQ(body["goods_desc"], Value("60 stars"));
    EXPECT_EQ(body["extra"], Value("CP-1"));
}

}  // namespace
