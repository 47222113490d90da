#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "tests/support/TestHttpServer.h"

namespace tavix::test {

// Routes that hold a file back until a client says so, for pages that show what happens while a
// file is still on its way (the page itself opens the gate at the moment it wants to test):
// - /held/PATH?gate=NAME: the file PATH under `directory`, once gate NAME is open; after `maxHold`
//   without that, 504.
// - /open?gate=NAME: opens gate NAME, before or after requests wait on it; answers "open".
class GateRoutes {
public:
    GateRoutes(TestHttpServer& server, std::string directory, std::chrono::milliseconds maxHold);

    // Closes every gate, for the next client to open them again.
    void closeAll();

private:
    struct Gates {
        std::mutex mutex;
        std::condition_variable changed;
        std::set<std::string> open;
    };
    std::shared_ptr<Gates> m_gates = std::make_shared<Gates>();
};

}  // namespace tavix::test
