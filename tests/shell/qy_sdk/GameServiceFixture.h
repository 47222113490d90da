#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/NotificationCenter.h"
#include "oskit/net/FakeReachabilitySource.h"
#include "oskit/net/ReachabilityMonitor.h"
#include "shell/qy_sdk/ShellNotifications.h"
#include "shell/qy_sdk/StatisticsSDKAPI.h"
#include "shell/qy_sdk/timer.h"
#include "tests/support/ValuePrinter.h"

namespace gameservice_test {

using oskit::Value;

// The channel SDK as the client sees it: records each call; the test posts its notifications.
class RecordingChannel : public GameServiceChannel {
public:
    struct Payment {
        GameServicePayment payment;
        GameServiceRole role;
    };
    struct RoleUpdate {
        GameServiceRole role;
        bool created;
    };

    int starts = 0;
    int logins = 0;
    int logouts = 0;
    int loginAnswer = 0;
    int payAnswer = 0;
    int type = 1;
    Value userId = "chl-user-7";
    Value customchl = "cc1";
    std::vector<Payment> payments;
    std::vector<RoleUpdate> roleUpdates;

    void start(const std::string&, const std::string&, oskit::Application*, const Value&) override {
        ++starts;
    }
    int channelType() override { return type; }
    int login() override {
        ++logins;
        return loginAnswer;
    }
    void logout() override { ++logouts; }
    Value currentUserId() override { return userId; }
    Value configValue(const std::string& key) override { return key == "customchl" ? customchl : Value(); }
    int pay(const GameServicePayment& payment, const GameServiceRole& role) override {
        payments.push_back({payment, role});
        return payAnswer;
    }
    void updateRole(const GameServiceRole& role, bool created) override {
        roleUpdates.push_back({role, created});
    }
};

// The operator server as the client sees it: requests are recorded and answered by the test.
class ScriptedOperator {
public:
    struct Request {
        std::string path;
        Value body;
        GameServiceOperator::Reply success;
        GameServiceOperator::Failure failure;
    };

    std::vector<Request> requests;
    // The stored state, every value written as "key=value" ("key" alone for a removal), and how
    // many times the state was written.
    std::map<std::string, Value> stored;
    std::vector<std::string> writes;
    int saves = 0;
    Value configured;

    GameServiceOperator backend{
        [this](const std::string& path, const Value& body, GameServiceOperator::Reply success,
               GameServiceOperator::Failure failure) {
            requests.push_back({path, body, std::move(success), std::move(failure)});
        },
        [this](const GameServiceOperator::Entries& entries) {
            ++saves;
            for (const auto& [key, value] : entries) {
                writes.push_back(value.isAbsent() ? key : key + "=" + value.description());
                if (value.isAbsent()) {
                    stored.erase(key);
                } else {
                    stored[key] = value;
                }
            }
        },
        [this](const Value& gameId, const Value& key, const Value& type, GameServiceChannel&) {
            configured = Value::array({gameId, key, type});
        },
    };

    // Answers the request made `index`-th (the last one by default).
    void reply(const Value& reply, int index = -1) {
        ASSERT_FALSE(requests.empty());
        // A copy: the answer may send the next request, which grows the list.
        const GameServiceOperator::Reply success =
            requests.at(index < 0 ? requests.size() - 1 : static_cast<std::size_t>(index)).success;
        success(reply);
    }
    // Fails the request made `index`-th (the last one by default) as a transport failure would.
    void fail(const std::string& reason, int index = -1) {
        ASSERT_FALSE(requests.empty());
        const GameServiceOperator::Failure failure =
            requests.at(index < 0 ? requests.size() - 1 : static_cast<std::size_t>(index)).failure;
        if (failure) {
            failure(reason);
        }
    }
    static Value replyOf(Value code, Value msg, Value data = Value(oskit::ValueDictionary{})) {
        return Value::dictionary({{"code", code}, {"msg", msg}, {"data", data}, {"time", 1700000000}});
    }
};

// Log lines (from any thread) while it lives.
class LogLines {
public:
    LogLines() {
        oskit::setLogSink([this](const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
        });
        // The tests read the diagnostic lines too.
        oskit::setVerboseLog(true);
    }
    ~LogLines() {
        oskit::setLogSink(nullptr);
        oskit::setVerboseLog(false);
    }
    std::string all() {
        std::lock_guard lock(m_mutex);
        std::string text;
        for (const std::string& line : m_lines) {
            text += line + "\n";
        }
        return text;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// One client over a channel double, a scripted operator, its own notification centre, a fake
// reachability source and a counter, all on a run loop with a virtual clock.
class GameServiceWorld {
public:
    explicit GameServiceWorld(std::uint32_t networkFlags = oskit::net::kReachabilityReachable) {
        auto source = std::make_unique<oskit::net::FakeReachabilitySource>(loop, networkFlags);
        network = source.get();
        monitor = std::make_unique<oskit::net::ReachabilityMonitor>(loop, std::move(source));
        client = std::make_unique<StatisticsSDKAPI>(
            StatisticsSDKAPI::Environment{&center, &channel, &server.backend, monitor.get(), &counter, &loop});
        for (const char* name : {"initCallBack", "loginCallBack", "logoutCallBack", "creatOrderCallBack",
                                 "sdksubmitUserInfoSuccess"}) {
            heard(name);
        }
    }

    // Every post of `name` on the client's centre, in order (the shell's five are heard from the
    // start; any other name from the first call).
    std::vector<Value>& heard(const std::string& name) {
        if (!m_listening.count(name)) {
            m_listening[name];
            m_observations.push_back(center.observe(
                name, nullptr,
                [this, name](const oskit::Notification& n) { m_listening[name].push_back(n.userInfo); }));
        }
        return m_listening[name];
    }
    void start() {
        client->applicationDidFinishLaunching(nullptr, Value(), "12345678", "0123456789", "3688",
                                              "channelkey");
    }
    void channelPosts(const char* name, Value userInfo) { center.post(name, nullptr, std::move(userInfo)); }
    // Start, channel ready, Wi-Fi, init answered: the state in which the game asks for a login.
    void startAndAnnounce() {
        start();
        channelPosts("ChannelSDKInitNotification", Value::dictionary({{"error", 0}}));
        loop.runUntilIdle();
        server.reply(ScriptedOperator::replyOf("1", "ok", Value::dictionary({{"gameid", 3688}})));
    }

    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    oskit::NotificationCenter center;
    RecordingChannel channel;
    ScriptedOperator server;
    oskit::net::FakeReachabilitySource* network = nullptr;
    std::unique_ptr<oskit::net::ReachabilityMonitor> monitor;
    timer counter{loop};
    std::unique_ptr<StatisticsSDKAPI> client;

private:
    std::map<std::string, std::vector<Value>> m_listening;
    std::vector<oskit::NotificationCenter::Observation> m_observations;
};

class GameServiceTest : public ::testing::Test, public GameServiceWorld {};

}  // namespace gameservice_test
