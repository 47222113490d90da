#include <gtest/gtest.h>

#include "runtime/services/network/Network.h"
#include "runtime/services/network/NoRequestCache.h"
#include "tests/runtime/services/network/NetworkTestSupport.h"
#include "tests/support/TlsTestServer.h"

namespace tavix::test {
namespace {

TEST(NetworkTls, UntrustedPeerEndsTheRequestWithAnError) {
    AsyncTaskSystem tasks;
    ASSERT_TRUE(tasks.init());
    TlsTestServer tls;
    ASSERT_TRUE(tls.start());
    BoardLogContext context;
    Network network(&context, std::make_unique<NoRequestCache>());
    network.init();

    auto record = std::make_shared<ListenerRecord>();
    RequestInfo info;
    info.url = tls.url("/");
    info.type = GetToMemory;
    network.request(std::move(info), std::make_unique<RecordingListener>(record));
    ASSERT_TRUE(runUntil(tasks, [&] { return record->deletions > 0; }));
    EXPECT_EQ(record->finals, 1);
    EXPECT_EQ(record->finalEvent(), "error");
    EXPECT_EQ(record->headerCount, 0);
    EXPECT_TRUE(record->body.empty());
}

}  // namespace
}  // namespace tavix::test
