#pragma once

#include <string>
#include <vector>

#include "channel_sdk/ChannelAdapterRegistry.h"
#include "channel_sdk/ChannelSDK.h"
#include "channel_sdk/ChannelSDKSettings.h"
#include "oskit/app/AlertPresenter.h"
#include "oskit/foundation/NotificationCenter.h"
#include "platform_sdk/channel_adapter/ChannelAdapter.h"
#include "platform_sdk/channel_adapter/ChannelAdapterState.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVLoginAPI.h"
#include "platform_sdk/front/DVSdkInitUtil.h"
#include "platform_sdk/front/DolvSDK.h"
#include "tests/platform_sdk/core/PayScreenFixture.h"

// The whole road of the channel: the channel SDK started by the game, the adapter it finds by name,
// the platform SDK's front, its windows on a phone-sized screen, and the fake platform server with
// the channel's routes. Notifications of the channel SDK are collected.
class ChannelChainTest : public PayScreenTest {
protected:
    void SetUp() override {
        PayScreenTest::SetUp();
        ChannelSDKSettings::setCurrent(server.channelSettings());
        ChannelAdapter::registerClass();
        ChannelSDK::shared().setAlertPresenter(&alerts);
        ChannelSDK::shared().setTerminate([this] { ++terminated; });
        for (const char* name : {ChannelSDKInitNotification, ChannelSDKLoginNotification,
                                 ChannelSDKLogoutNotification, ChannelSDKRechargeNotification,
                                 ChannelAdapterRechargeNotification}) {
            observations.push_back(oskit::NotificationCenter::defaultCenter().observe(
                name, nullptr, [this](const oskit::Notification& n) { posted.push_back({n.name, n.userInfo}); }));
        }
        server.reply(DVPath::kSdkInfo, Value::dictionary({{"code", 1}, {"data", Value::dictionary({{"url", ""}})}}));
        server.reply(DVPath::kLogout, Value::dictionary({{"z", 1}}));
    }
    void TearDown() override {
        observations.clear();
        ChannelSDK::shared().reset();
        ChannelAdapterState::defaultCooperater().reset();
        ChannelHelper::sharedInstance().reset();
        DVSdkInitUtil::sharedInstance().reset();
        DolvSDK::setLoginWindow(nullptr);
        ChannelAdapterRegistry::shared().unregisterClass(ChannelSDK::kAdapterClassName);
        ChannelSDKSettings::reset();
        PayScreenTest::TearDown();
    }

    struct Posted {
        std::string name;
        Value userInfo;
    };

    // Starts the channel SDK as the game's start does, with the channel's product key and code.
    void startChannel(const Value& extra = {}) {
        Value configuration = Value::dictionary({{ChannelSDK::kProductKey, tavix::test::FakeChannelServer::kProductKey},
                                                 {ChannelSDK::kProductCode, tavix::test::FakeChannelServer::kProductCode}});
        if (extra.isDictionary()) {
            for (const auto& [key, value] : extra.dictionary()) {
                configuration.set(key, value);
            }
        }
        ASSERT_EQ(ChannelSDK::shared().start(configuration), 0);
    }

    // Pumps the payment centre's loop and the main loop (the channel's server answers there).
    template <typename Predicate>
    bool pump(Predicate done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            loop.runOnce(0.01);
            oskit::RunLoop::main().runOnce(0.01);
        }
        return done();
    }
    // Lets late deliveries show.
    void drain() {
        pump([] { return false; }, 0.2);
    }

    std::vector<Posted> postedNamed(const std::string& name) const {
        std::vector<Posted> matching;
        for (const Posted& p : posted) {
            if (p.name == name) {
                matching.push_back(p);
            }
        }
        return matching;
    }
    std::size_t count(const std::string& name) const { return postedNamed(name).size(); }

    std::vector<Posted> posted;
    std::vector<oskit::NotificationCenter::Observation> observations;
    oskit::RecordingAlertPresenter alerts;
    int terminated = 0;
};
