#pragma once

#include <cstddef>
#include <string>

#include "oskit/dispatch/RunLoop.h"
#include "tests/support/LoopWait.h"
#include "tests/support/operator/FakeOperatorServer.h"

// Replies come over loopback in real time while timers go by the virtual clock: pumps `loop` until
// the server has answered `count` requests of `path` (20 s at most), then a little longer so their
// handlers run. False when they had not come by then.
inline bool answeredOver(oskit::RunLoop& loop, const tavix::test::FakeOperatorServer& server, const std::string& path,
                         std::size_t count) {
    const bool arrived = testsupport::runLoopUntil(loop, [&] { return server.count(path) >= count; }, 20);
    for (int i = 0; i < 15; ++i) {
        loop.runOnce(0.02);
    }
    return arrived;
}
