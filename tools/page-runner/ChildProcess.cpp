#include "tools/page-runner/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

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

ChildResult runChild(const ChildOptions& options) {
    ChildResult result;
    if (options.arguments.empty()) {
        return result;
    }
    const std::string outPath = options.directory + "/" + options.outputName + "-stdout.txt";
    const std::string errPath = options.directory + "/" + options.outputName + "-stderr.txt";
    // Everything the child needs is prepared before fork: only async-signal-safe calls follow it.
    std::vector<std::string> copies = options.arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || err < 0) {
        result.err = "cannot write the output files in " + options.directory;
        if (out >= 0)
            ::close(out);
        if (err >= 0)
            ::close(err);
        return result;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        for (const auto& [name, value] : options.environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    if (pid < 0) {
        result.err = "fork failed";
        return result;
    }
    ::setpgid(pid, pid);  // also from here, so the group exists before any kill below
    result.started = true;

    int status = 0;
    const auto deadline = Clock::now() + options.timeout;
    while (true) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            break;
        }
        if (!options.marker.empty() && (readFile(errPath).find(options.marker) != std::string::npos ||
                                        readFile(outPath).find(options.marker) != std::string::npos)) {
            result.sawMarker = true;
            endGroup(pid, status);
            break;
        }
        if (Clock::now() > deadline) {
            result.timedOut = true;
            endGroup(pid, status);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Helpers the program started may outlive it; they go with their group.
    ::kill(-pid, SIGKILL);
    if (!result.timedOut && !result.sawMarker && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

}  // namespace tavix::pagerun
