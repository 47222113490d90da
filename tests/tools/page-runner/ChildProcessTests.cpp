// A program started by the page runner does not outlive the process that started it: not when that
// process is killed outright, and, with every process of its group, not when a signal ends it (a
// killed benchmark once left its headless Chromium running).
#include "tools/page-runner/ChildProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/ScratchDirectory.h"

namespace tavix::pagerun {
namespace {

using Clock = std::chrono::steady_clock;

// Whether `pid` is gone (or a zombie nobody reaped yet, which runs nothing any more).
bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return true;
    }
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool endsWithin(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!ended(pid)) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A process of ours that starts `command` (run by sh) as a Child, tells us the Child's pid and
// then waits to be ended. The command's stdout goes to "child-stdout.txt" in `folder`.
struct Starter {
    pid_t pid = -1;
    pid_t child = -1;
};

Starter startStarter(const std::string& folder, const std::string& command) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return {};
    }
    Starter starter;
    starter.pid = ::fork();
    if (starter.pid == 0) {
        ::close(fds[0]);
        ChildOptions options;
        options.arguments = {"/bin/sh", "-c", command};
        options.directory = folder;
        Child child(options);
        const pid_t started = child.pid();
        if (::write(fds[1], &started, sizeof started) != static_cast<ssize_t>(sizeof started)) {
            ::_exit(1);
        }
        ::pause();
        ::_exit(0);
    }
    ::close(fds[1]);
    if (starter.pid > 0 && ::read(fds[0], &starter.child, sizeof starter.child) != sizeof starter.child) {
        starter.child = -1;
    }
    ::close(fds[0]);
    return starter;
}

// The pid the command printed first, once it has.
pid_t printedPid(const std::string& path) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        std::ifstream in(path);
        pid_t pid = 0;
        if (in >> pid && pid > 0) {
            return pid;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

TEST(ChildProcess, ProgramDiesWithTheProcessThatStartedIt) {
    const struct {
        const char* name;
        int signal;
    } cases[] = {
        {"killed outright", SIGKILL},
        {"ended by SIGTERM", SIGTERM},
        {"interrupted", SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDirectory folder("tavix-child");
        // A helper in the background, as a browser starts them: it is in the program's group.
        const Starter starter = startStarter(folder.path(), "sleep 60 & echo $!; exec sleep 60");
        ASSERT_GT(starter.pid, 0);
        ASSERT_GT(starter.child, 0);
        const pid_t helper = printedPid(folder / "child-stdout.txt");
        ASSERT_GT(helper, 0);
        ASSERT_FALSE(ended(starter.child));

        ::kill(starter.pid, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(starter.pid, &status, 0), starter.pid);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the signal still ends the process";
        EXPECT_TRUE(endsWithin(starter.child, std::chrono::seconds(10)));
        if (c.signal != SIGKILL) {
            EXPECT_TRUE(endsWithin(helper, std::chrono::seconds(10))) << "the whole group ends";
        } else {
            ::kill(helper, SIGKILL);  // nothing of ours can reach it then
        }
    }
}

// A benchmark reads the CPU time of a program's threads between two lines of its output: the work
// done between the lines counts, and a mark the program never printed gives no reading.
TEST(ChildProcess, ThreadTimesAreReadAtTheMarks) {
    testsupport::ScratchDirectory folder("tavix-child");
    ChildOptions options;
    // Busy for a while between the marks, and still running when the second one shows.
    options.arguments = {"/bin/sh", "-c",
                         "echo begin; i=0; while [ $i -lt 100000 ]; do i=$((i+1)); done; echo end; sleep 1"};
    options.directory = folder.path();
    options.timeout = std::chrono::seconds(60);
    options.marker = "end";
    options.cpuMarks = {"begin", "end", "never printed"};
    const ChildResult result = runChild(options);
    ASSERT_TRUE(result.sawMarker);
    ASSERT_EQ(result.cpuAtMarks.size(), 3u);
    ASSERT_FALSE(result.cpuAtMarks[0].empty());
    ASSERT_FALSE(result.cpuAtMarks[1].empty());
    EXPECT_TRUE(result.cpuAtMarks[2].empty());
    double busy = 0;
    size_t mainThreads = 0;
    for (const ThreadTime& thread : threadTimesBetween(result.cpuAtMarks[0], result.cpuAtMarks[1])) {
        EXPECT_GE(thread.seconds, 0) << thread.name;
        EXPECT_GE(thread.queuedSeconds, 0) << thread.name;
        busy += thread.main ? thread.seconds : 0;
        mainThreads += thread.main ? 1 : 0;
        EXPECT_EQ(thread.name, "sh");
    }
    EXPECT_EQ(mainThreads, 1u);
    // The loop takes a few tenths of a second of CPU; the time before the first mark is left out.
    EXPECT_GT(busy, 0.02);
    EXPECT_LT(busy, result.cpuAtMarks[1][0].seconds + 1e-9);
}

}  // namespace
}  // namespace tavix::pagerun
