/*
 * Starts a child with posix_spawnp, its standard input from /dev/null and its standard output and
 * error appended to one file, its environment this process's with the given entries replacing
 * same-named ones. running() reaps the child without blocking; once it has exited it stores the
 * decoded status and clears m_pid, so each later call returns false. wait() polls running() every
 * 20 ms until a deadline. stop() sends SIGTERM and waits 5 s, then SIGKILL and another 5 s; the
 * destructor calls it.
 */
#include "tests/tools/tavix-app/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

int exitStatusOf(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // A signal death maps to 128 + signal, so SIGTERM (15) gives 143; any other status gives -1.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                         const std::string& outputFile) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        variables.emplace_back(*entry);
    }
    for (const std::string& added : environment) {
        // The name keeps its '=', so "PATH=/x" removes "PATH=..." but not "PATHS=...". An entry
        // without '=' gives npos + 1 == 0, an empty name that matches and removes every variable
        // gathered so far.
        const std::string name = added.substr(0, added.find('=') + 1);
        std::erase_if(variables, [&](const std::string& v) { return v.rfind(name, 0) == 0; });
        variables.push_back(added);
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& v : variables) {
        envp.push_back(const_cast<char*>(v.c_str()));
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // The dup2 comes after the open, so standard error shares the output file's descriptor.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int result = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        // With m_pid at -1, running() and stop() do nothing.
        m_pid = -1;
        return false;
    }
    return true;
}

bool ChildProcess::running() {
    if (m_pid <= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = exitStatusOf(status);
        m_pid = -1;
        return false;
    }
    return true;
}

int ChildProcess::wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running()) {
        if (std::chrono::steady_clock::now() > end) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return m_status;
}

void ChildProcess::stop() {
    if (m_pid <= 0) {
        return;
    }
    kill(m_pid, SIGTERM);
    // The m_pid check tells a time-out apart from a reaped child whose decoded status was itself
    // -1.
    if (wait(5) == -1 && m_pid > 0) {
        kill(m_pid, SIGKILL);
        wait(5);
    }
}

}  // namespace testsupport
