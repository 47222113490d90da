/*
 * Runs the openssl command-line tool twice. The first run writes a key and a self-signed
 * certificate into a fresh temporary directory. The second runs s_server with its standard output
 * going to a log file. start polls that log for the ACCEPT line to learn the port the kernel
 * chose, and gives up if the child exits or 20 seconds pass. The destructor terminates the child
 * and deletes the directory.
 */
#include "tests/support/TlsTestServer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace tavix::test {

namespace {

// Starts `openssl` with the arguments, its output going to `outputPath`; -1 when it cannot start.
pid_t spawnOpenssl(std::vector<std::string> arguments, const std::string& outputPath) {
    // argv[0] must be the program name. Because the vector is taken by value, the char pointers
    // below point into this copy and stay valid through the spawn.
    arguments.insert(arguments.begin(), "openssl");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // The argv array passed to the spawn must end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Errors are discarded, so a failed run shows only as a nonzero exit status or missing output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp looks openssl up on PATH. On failure pid is reset to -1 so callers see one
    // failure value.
    if (posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool exitedCleanly(pid_t pid) {
    int status = 0;
    // Reaps the child and treats only a normal exit with status 0 as success. A pid of -1 from a
    // failed spawn fails without waiting.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The port of the "ACCEPT 127.0.0.1:PORT" line s_server prints once it listens; -1 until then.
int acceptedPort(const std::string& outputPath) {
    std::ifstream in(outputPath);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("ACCEPT ", 0) == 0) {
            return std::atoi(line.c_str() + line.rfind(':') + 1);
        }
    }
    return -1;
}

}  // namespace

TlsTestServer::~TlsTestServer() {
    if (m_pid > 0) {
        // Waits after SIGTERM so the child is reaped and leaves no zombie.
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    if (!m_directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }
}

bool TlsTestServer::start() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavix-tls-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the real directory path.
    if (!mkdtemp(pattern.data())) {
        return false;
    }
    m_directory = pattern;
    const std::string key = m_directory + "/key.pem";
    const std::string log = m_directory + "/server.log";
    // -nodes leaves the key unencrypted, so s_server can load it without a passphrase.
    pid_t maker = spawnOpenssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                "-nodes", "-keyout", key, "-out", certificatePath(), "-days", "1", "-subj",
                                "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                               m_directory + "/req.log");
    if (!exitedCleanly(maker)) {
        return false;
    }
    m_pid = spawnOpenssl(
        {"s_server", "-accept", "127.0.0.1:0", "-cert", certificatePath(), "-key", key, "-www"}, log);
    if (m_pid <= 0) {
        return false;
    }
    // A generous guard against a server that never comes up, not a timing expectation.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((m_port = acceptedPort(log)) < 0) {
        // A child that has exited will never print ACCEPT. It has been reaped here, so m_pid is
        // cleared to keep the destructor from signalling or waiting on it again.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        // After the deadline m_pid stays set, so the destructor still stops the process.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string TlsTestServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(m_port) + path;
}

}  // namespace tavix::test
