#pragma once

#include "tests/shell/qy_sdk/QySdkTestFixture.h"
#include "tests/support/operator/FakeOperatorServer.h"

// The client's test app talking to a fake operator server on loopback that checks its signatures.
class OperatorServerTest : public QySdkTest {
protected:
    void SetUp() override {
        QySdkTest::SetUp();
        ASSERT_TRUE(server.start());
        server.setAppKey(kChannelKey);
        QYSettings::setCurrent(server.settings());
    }

    tavix::test::FakeOperatorServer server;
};
