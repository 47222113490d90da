#pragma once

#include <functional>
#include <string>
#include <vector>

#include "oskit/app/DeviceFacts.h"
#include "oskit/foundation/Value.h"
#include "platform_sdk/core/ShareVale.h"
#include "tests/platform_sdk/core/PlatformTestFixture.h"
#include "tests/support/platform/FakePlatformServer.h"

// The request builders against the fake platform server, with a logged-in session whose stored
// advertising id ("STORED-ID") differs from the live one ("LIVE-ID"), so each request shows which
// it carries.
class BuilderTest : public PlatformTest {
protected:
    using Value = oskit::Value;

    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(server.start());
        DVSettings settings = server.settings();
        settings.encodedRequestTimeout = 2;
        DVSettings::setCurrent(settings);
        oskit::DeviceFacts facts = oskit::DeviceFacts::current();
        facts.advertisingIdentifier = "LIVE-ID";
        oskit::DeviceFacts::setCurrent(facts);
        std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
        session->setGameID(Value("g7"));
        session->setAppID(Value("a9"));
        session->setChanelid(Value("ch3"));
        session->setVersion(Value("12.4"));
        session->setIdfaStr(Value("STORED-ID"));
        session->setUserName(Value("alice"));
        session->setSubUserName(Value("alice-2"));
        session->setLoginToken(Value("token-1"));
    }

    // What a builder's blocks received: which block ran, how often, with what.
    struct Outcome {
        std::string block;  // "success" or "failure"; empty while none ran
        int calls = 0;
        Value message;
        Value code;
        Value model;  // a value the success block chose to keep

        void succeeded(Value kept = {}) {
            block = "success";
            model = std::move(kept);
            ++calls;
        }
        void failed(Value text, Value number = {}) {
            block = "failure";
            message = std::move(text);
            code = std::move(number);
            ++calls;
        }
    };

    // How the server answers a path in a table of cases.
    enum class Reply { Value, Undecodable, Broken };
    void serve(const std::string& path, Reply reply, const oskit::Value& value = {}) {
        switch (reply) {
            case Reply::Value:
                server.reply(path, value);
                break;
            case Reply::Undecodable:
                server.replyRaw(path, 502, "text/html", "<html>bad gateway</html>");
                break;
            case Reply::Broken:
                server.closeConnection(path);
                break;
        }
    }

    // Runs until a block ran (and a little longer, so a second call would show), or until the
    // request reached the server for builders that may call nothing.
    void waitFor(const Outcome& outcome, const std::string& path = {}) {
        if (path.empty()) {
            EXPECT_TRUE(runUntil([&] { return outcome.calls > 0; }));
        } else {
            // The reply is handled in the turn after it arrives.
            EXPECT_TRUE(runUntil([&] { return server.count(path) > 0; }));
        }
        runUntil([] { return false; }, 0.15);
    }

    // The parameters of the only request to `path`.
    Value sent(const std::string& path) {
        auto seen = server.received(path);
        EXPECT_EQ(seen.size(), 1u) << path;
        return seen.empty() ? Value() : seen.back().parameters;
    }

    static std::vector<std::string> keysOf(const Value& dictionary) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : dictionary.dictionary()) {
            keys.push_back(key);
        }
        return keys;
    }

    tavix::test::FakePlatformServer server;
};
