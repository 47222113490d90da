#pragma once

#include <utility>

#include "platform_sdk/core/DVRequest.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "tests/platform_sdk/core/BuilderTestFixture.h"
#include "tools/tavix-demo-servers/DemoPlatform.h"

// The demo platform on a started platform server, asked as the SDK asks it.
class DemoPlatformFixture : public BuilderTest {
protected:
    // Posts an encoded request to the demo platform and waits for its reply.
    Value ask(const char* path, Value request) {
        Value reply;
        bool done = false;
        DVRequest::postEncoded(
            path, std::move(request),
            [&](const Value& answer) {
                reply = answer;
                done = true;
            },
            [&](const oskit::net::HttpError&) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return reply;
    }

    // The same for a form request.
    Value askForm(const char* path, Value request) {
        QZNSdpNetTool tool(oskit::RunLoop::main());
        Value reply;
        bool done = false;
        tool.PostWithURLString(
            path, std::move(request),
            [&](const Value& answer) {
                reply = answer;
                done = true;
            },
            [&](const oskit::net::HttpError&) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return reply;
    }

    tavix::demo::DemoPlatform demo{server};
};
