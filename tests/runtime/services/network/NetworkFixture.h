#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/NoRequestCache.h"
#include "tests/runtime/services/network/NetworkTestSupport.h"
#include "tests/support/CleanOptions.h"
#include "tests/support/HttpTestRoutes.h"
#include "tests/support/TestHttpServer.h"

namespace tavix::test {

// A started Network without a cache, its task system, and the test routes on a local server.
// `tasks` is a pointer so a test can replace the task system.
class NetworkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tasks->init());
        addHttpTestRoutes(server);
        ASSERT_TRUE(server.start());
        network = std::make_unique<Network>(&context, std::make_unique<NoRequestCache>(scratch / "cache"));
        network->init();
    }
    void TearDown() override {
        network.reset();
        server.stop();
    }

    CleanOptions options;
    std::unique_ptr<AsyncTaskSystem> tasks = std::make_unique<AsyncTaskSystem>();
    TestHttpServer server;
    BoardLogContext context;
    ScratchDir scratch;
    std::unique_ptr<Network> network;
};

}  // namespace tavix::test
