#include <gtest/gtest.h>

#include <httplib.h>

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVLoginAPI.h"
#include "tests/platform_sdk/core/BuilderTestFixture.h"
#include "tools/tavix-demo-servers/DemoPlatform.h"

namespace {

using oskit::Value;

class DemoPlatformTest : public BuilderTest {
protected:
    tavix::demo::DemoPlatform demo{server};
};

}  // namespace

TEST_F(DemoPlatformTest, OnlyTheAccountWhoseDayIsUsedUpGetsTheOnlineTimeLimit) {
    for (const auto& account : tavix::demo::DemoPlatform::accounts()) {
        SCOPED_TRACE(account.userName);
        ShareVale::sharedInstance()->setUserName(Value(account.userName));
        std::vector<Value> limits;
        const std::size_t before = server.count(DVPath::kOnlineTime);
        DVLoginAPI::doUploadUserOlineTimeBlock([&](const Value& message) { limits.push_back(message); });
        EXPECT_TRUE(runUntil([&] { return server.count(DVPath::kOnlineTime) > before; }));
        runUntil([&] { return !limits.empty(); }, account.dayUsedUp ? 20 : 0.3);
        if (account.dayUsedUp) {
            EXPECT_EQ(limits, (std::vector<Value>{Value(tavix::demo::DemoPlatform::kDayUsedUpMessage)}));
        } else {
            EXPECT_TRUE(limits.empty());
        }
    }
}

TEST_F(DemoPlatformTest, TheCustomerServicePageIsServed) {
    httplib::Client client(server.origin());
    const auto page = client.Get("/sdkapicoupon2/sdkservicesdk/sdk_kefu_index?username=demo01&type=ios");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("在线客服"), std::string::npos);
}
