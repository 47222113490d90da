/*
 * Checks that TLS peer verification in the network layer depends on the "caFile" option read at
 * init. Each case sets the option, builds a Network, clears the option again, then fetches from a
 * local self-signed TLS server. A case passes either with success and the server's status page, or
 * with an error and no headers or body.
 */
#include <gtest/gtest.h>

#include "runtime/core/NativeOptions.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/NoRequestCache.h"
#include "tests/runtime/services/network/NetworkTestSupport.h"
#include "tests/support/CleanOptions.h"
#include "tests/support/TlsTestServer.h"

namespace tavix::test {
namespace {

// The server's certificate is self-signed: only the option "caFile" naming it makes it trusted.
TEST(NetworkTls, SelfSignedPeerIsTrustedOnlyThroughTheCaFileOption) {
    CleanOptions options;
    AsyncTaskSystem tasks;
    ASSERT_TRUE(tasks.init());
    TlsTestServer tls;
    ASSERT_TRUE(tls.start());
    // Another self-signed server: its certificate vouches for nobody else.
    TlsTestServer other;
    ASSERT_TRUE(other.start());

    struct Case {
        const char* name;
        std::string caFile;
        const char* finalEvent;
    };
    const Case cases[] = {
        {"system CA store", "", "error"},
        {"another server's certificate as CA file", other.certificatePath(), "error"},
        {"the server's certificate as CA file", tls.certificatePath(), "success"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setOptionString("caFile", c.caFile);
        BoardLogContext context;
        Network network(&context, std::make_unique<NoRequestCache>());
        network.init();
        // Cleared right after init so the next case or test starts from the default; the request
        // below still expects the value read at init to apply.
        setOptionString("caFile", "");

        auto record = std::make_shared<ListenerRecord>();
        RequestInfo info;
        info.url = tls.url("/");
        info.type = GetToMemory;
        network.request(std::move(info), std::make_unique<RecordingListener>(record));
        // The listener's deletion marks the end of the request, and exactly one final event must
        // come before it.
        ASSERT_TRUE(runUntil(tasks, [&] { return record->deletions > 0; }));
        EXPECT_EQ(record->finals, 1);
        EXPECT_EQ(record->finalEvent(), c.finalEvent);
        if (std::string(c.finalEvent) == "success") {
            EXPECT_EQ(record->status, 200);
            // s_server -www answers with a status page about the connection.
            EXPECT_NE(record->body.find("<HTML>"), std::string::npos) << record->body;
        } else {
            // A failed handshake yields no header event and keeps no body.
            EXPECT_EQ(record->headerCount, 0);
            EXPECT_TRUE(record->body.empty());
        }
    }
}

}  // namespace
}  // namespace tavix::test
