/*
 * Starts a dbus-daemon on a socket in a scratch folder, then a gnome-keyring-daemon on that bus,
 * which is fed its unlock password on standard input. Both children run with a minimal environment
 * that points their home, data and runtime folders into the scratch folder. The destructor stops
 * the keyring daemon and then the bus, reaping each. waitFor is the polling helper that tests also
 * use to wait for the service to appear.
 */
#pragma once

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScratchDirectory.h"

extern char** environ;

namespace oskit {

// A session bus of its own with the desktop keyring daemon serving the Secret Service on it, its
// keyrings in a scratch folder, unlocked with a throw-away password. A test points the process's
// DBUS_SESSION_BUS_ADDRESS at address() while it uses it. started() is false where the daemons are
// not installed.
class PrivateSecretService {
public:
    PrivateSecretService() {
        // m_scratch is the first member declared, so its folder exists by the time the body runs.
        const std::string socket = m_scratch / "bus";
        m_address = "unix:path=" + socket;
        std::filesystem::create_directories(m_scratch / "run");
        // owner_all replaces the mode with owner-only access, as the XDG base directory rules
        // require of a runtime folder.
        std::filesystem::permissions(m_scratch / "run", std::filesystem::perms::owner_all);
        m_bus = spawn({"dbus-daemon", "--session", "--nofork", "--address=" + m_address}, -1);
        // If the bus socket never appears, the keyring daemon is not started and started() stays
        // false.
        if (!waitFor([&] { return std::filesystem::exists(socket); })) {
            return;
        }
        int input[2];
        // Close-on-exec keeps the write end out of the child. The read end is duplicated onto the
        // child's standard input, which clears the flag for that descriptor only.
        if (::pipe2(input, O_CLOEXEC) != 0) {
            return;
        }
        m_keyring = spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, input[0]);
        ::close(input[0]);
        // The unlock password goes to the daemon's standard input; closing the write end
        // afterwards gives it end of input.
        [[maybe_unused]] const ssize_t written = ::write(input[1], "test", 4);
        ::close(input[1]);
    }
    // Members are destroyed after this body, so the daemons are stopped before the scratch folder
    // goes.
    ~PrivateSecretService() {
        for (pid_t pid : {m_keyring, m_bus}) {
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    bool started() const { return m_bus > 0 && m_keyring > 0; }
    const std::string& address() const { return m_address; }

    template <typename Predicate>
    static bool waitFor(Predicate done) {
        // Polls every 20 ms for up to ten seconds, then asks once more, so a success at the
        // deadline still counts.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }

private:
    pid_t spawn(const std::vector<std::string>& arguments, int standardInput) {
        const std::string home = m_scratch.path();
        // Only these variables reach the child, plus PATH when it is set; nothing else from the
        // test's environment is passed.
        std::vector<std::string> environment = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                                "XDG_RUNTIME_DIR=" + home + "/run",
                                                "DBUS_SESSION_BUS_ADDRESS=" + m_address};
        if (const char* path = std::getenv("PATH")) {
            environment.push_back(std::string("PATH=") + path);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            // The pointers stay valid because arguments outlives the spawn call; the cast only
            // fits the C interface.
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (standardInput >= 0) {
            posix_spawn_file_actions_adddup2(&actions, standardInput, 0);
        }
        // Daemon output goes to /dev/null.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        // posix_spawnp searches PATH for the program; a failure leaves pid at -1, which started()
        // reads as not running.
        if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    testsupport::ScratchDirectory m_scratch{"tavix-secrets"};
    std::string m_address;
    pid_t m_bus = -1;
    pid_t m_keyring = -1;
};

}  // namespace oskit
