#include "tools/page-runner/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "oskit/app/ChildEnvironment.h"

namespace tavix::pagerun {

namespace {

using Clock = std::chrono::steady_clock;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Ends the whole group: a polite SIGTERM first, SIGKILL for whatever is left after a moment.
void endGroup(pid_t group, int& status) {
    ::kill(-group, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (::waitpid(group, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(-group, SIGKILL);
            ::waitpid(group, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The groups of the children alive (0: a free slot), for a signal that ends this process: a
// browser's helpers would outlive it otherwise. Read by the signal handler, hence lock-free.
std::array<std::atomic<pid_t>, 64> g_groups{};

void rememberGroup(pid_t group) {
    for (std::atomic<pid_t>& slot : g_groups) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, group)) {
            return;
        }
    }
}

void forgetGroup(pid_t group) {
    for (std::atomic<pid_t>& slot : g_groups) {
        pid_t expected = group;
        slot.compare_exchange_strong(expected, 0);
    }
}

void endGroupsAndDie(int signal) {
    for (const std::atomic<pid_t>& slot : g_groups) {
        const pid_t group = slot.load();
        if (group > 0) {
            ::kill(-group, SIGKILL);
        }
    }
    // The handler was reset on entry: the signal, blocked until the handler returns, then ends the
    // process as it would have.
    ::raise(signal);
}

// Only signals the program left at their default (ending the process) are taken over.
void endGroupsOnSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
                continue;
            }
            struct sigaction action {};
            action.sa_handler = endGroupsAndDie;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            ::sigaction(signal, &action, nullptr);
        }
    });
}

void closeAll(std::initializer_list<int> fds) {
    for (int fd : fds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

}  // namespace

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream directories(path ? path : "/usr/bin:/bin");
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        const std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) {
            return candidate;
        }
    }
    return "";
}

Child::Child(const ChildOptions& options)
    : m_outPath(options.directory + "/" + options.outputName + "-stdout.txt"),
      m_errPath(options.directory + "/" + options.outputName + "-stderr.txt") {
    if (options.arguments.empty()) {
        m_failure = "no program to run";
        return;
    }
    // Everything the child needs is prepared before fork: only async-signal-safe calls follow it.
    std::vector<std::string> copies = options.arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // The environment too: setenv after fork may allocate, and another thread of ours may have held
    // the allocator's lock at the fork (a child that never reaches exec).
    const oskit::ChildEnvironment environment(options.environment);
    const int out = ::open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    if (out < 0 || err < 0) {
        m_failure = "cannot write the output files in " + options.directory;
        closeAll({out, err});
        return;
    }
    if (options.pipes && (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)) {
        m_failure = "cannot make the pipes";
        closeAll({out, err, toChild[0], toChild[1], fromChild[0], fromChild[1]});
        return;
    }
    endGroupsOnSignals();
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        // The program dies with us even when we are killed outright and nothing runs to end it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (options.pipes) {
            // dup2 clears close-on-exec on the copies.
            ::dup2(toChild[0], 3);
            ::dup2(fromChild[1], 4);
        }
        ::execve(argv[0], argv.data(), environment.envp());
        ::_exit(127);
    }
    closeAll({out, err, toChild[0], fromChild[1]});
    if (pid < 0) {
        m_failure = "fork failed";
        closeAll({toChild[1], fromChild[0]});
        return;
    }
    ::setpgid(pid, pid);  // also from here, so the group exists before any kill below
    rememberGroup(pid);
    m_pid = pid;
    m_input = toChild[1];
    m_output = fromChild[0];
}

Child::~Child() {
    if (m_pid > 0) {
        finish();
    }
}

bool Child::exited() {
    if (!m_exited && m_pid > 0 && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
        m_exited = true;
    }
    return m_exited;
}

std::string Child::outText() const {
    return readFile(m_outPath);
}

std::string Child::errText() const {
    return readFile(m_errPath);
}

ChildResult Child::finish(bool timedOut, bool sawMarker) {
    ChildResult result;
    if (m_pid <= 0) {
        result.err = m_failure;
        return result;
    }
    result.started = true;
    result.timedOut = timedOut;
    result.sawMarker = sawMarker;
    closeAll({m_input, m_output});
    m_input = m_output = -1;
    if (!exited()) {
        endGroup(m_pid, m_status);
    }
    // Helpers the program started may outlive it; they go with their group.
    ::kill(-m_pid, SIGKILL);
    forgetGroup(m_pid);
    if (!timedOut && m_exited && WIFEXITED(m_status)) {
        result.exitCode = WEXITSTATUS(m_status);
    }
    m_pid = -1;
    result.out = outText();
    result.err = errText();
    return result;
}

ChildResult runChild(const ChildOptions& options) {
    Child child(options);
    if (!child.started()) {
        return child.finish();
    }
    const auto deadline = Clock::now() + options.timeout;
    bool sawMarker = false;
    std::vector<std::vector<ThreadTime>> cpuAtMarks(options.cpuMarks.size());
    std::vector<bool> marked(options.cpuMarks.size(), false);
    auto finish = [&](bool timedOut, bool marker) {
        ChildResult result = child.finish(timedOut, marker);
        result.cpuAtMarks = std::move(cpuAtMarks);
        return result;
    };
    // CPU times are read as soon as their mark shows: look more often while some are awaited.
    const auto poll = std::chrono::milliseconds(options.cpuMarks.empty() ? 50 : 5);
    while (!child.exited()) {
        const std::string err = child.errText();
        const std::string out = child.outText();
        for (size_t i = 0; i < options.cpuMarks.size(); ++i) {
            if (!marked[i] && (err.find(options.cpuMarks[i]) != std::string::npos ||
                               out.find(options.cpuMarks[i]) != std::string::npos)) {
                marked[i] = true;
                cpuAtMarks[i] = threadTimes(child.pid());
            }
        }
        if (!sawMarker && !options.marker.empty() &&
            (err.find(options.marker) != std::string::npos ||
             out.find(options.marker) != std::string::npos)) {
            sawMarker = true;
            if (!options.markerEndsPolitely) {
                return finish(false, true);
            }
            ::kill(child.pid(), SIGTERM);
        }
        if (Clock::now() > deadline) {
            return finish(true, sawMarker);
        }
        std::this_thread::sleep_for(poll);
    }
    return finish(false, sawMarker);
}

}  // namespace tavix::pagerun
