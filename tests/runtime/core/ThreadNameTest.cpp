#include "runtime/core/ThreadName.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>

namespace tavix {
namespace {

TEST(ThreadName, NameIsCutToFifteenBytesWithoutSplittingCharacters) {
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"audio", "audio"},
        {"exactly15bytes!", "exactly15bytes!"},
        {"FileSystemTaskWorker", "FileSystemTaskW"},
        {"worker-\xE6\x96\x87\xE4\xBB\xB6\xE4\xBB\xBB",
         "worker-\xE6\x96\x87\xE4\xBB\xB6"},  // 7 + 3 + 3, not 15
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string seen;
        std::thread worker([&] {
            setCurrentThreadName(c.name);
            char buffer[32] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            seen = buffer;
        });
        worker.join();
        EXPECT_EQ(seen, c.expected);
    }
}

}  // namespace
}  // namespace tavix
