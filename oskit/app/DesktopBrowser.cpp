#include "oskit/app/DesktopBrowser.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "oskit/app/ChildEnvironment.h"
#include "oskit/app/UrlOpener.h"
#include "oskit/gl/Display.h"

namespace oskit {

namespace {

constexpr std::size_t kLongestUrl = 64 * 1024;
// How long xdg-open has to tell whether a browser took the link: without one it ends at once with
// a failure, and a browser it runs itself that cannot start ends within seconds (a busy machine
// takes its time); one still running then runs the browser with the link.
constexpr auto kXdgOpenVerdict = std::chrono::seconds(20);
constexpr auto kXdgOpenPoll = std::chrono::milliseconds(20);

std::mutex& diagnosticsMutex() {
    static std::mutex mutex;
    return mutex;
}

DesktopBrowser::Diagnostics& diagnosticsSink() {
    static DesktopBrowser::Diagnostics sink;
    return sink;
}

void diagnose(const std::string& line) {
    std::lock_guard lock(diagnosticsMutex());
    if (diagnosticsSink()) {
        diagnosticsSink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

bool launchWithGio(const std::string& url) {
    GError* error = nullptr;
    GAppLaunchContext* context = g_app_launch_context_new();
    for (const std::string& name : gl::Display::processOnlyVariables()) {
        g_app_launch_context_unsetenv(context, name.c_str());
    }
    const gboolean launched = g_app_info_launch_default_for_uri(url.c_str(), context, &error);
    g_object_unref(context);
    if (!launched) {
        diagnose(std::string("DesktopBrowser: no default handler for web links (") +
                 (error ? error->message : "unknown") + ")");
    }
    if (error) {
        g_error_free(error);
    }
    return launched;
}

}  // namespace

void DesktopBrowser::openWithXdgOpen(const std::string& url, Done done) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // What xdg-open and a browser it starts print is theirs, not the app's log; its exit status
    // says what the app needs to know.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const ChildEnvironment environment;
    const int spawned = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environment.envp());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        diagnose("DesktopBrowser: xdg-open could not be started");
        done(false);
        return;
    }
    // Started is not opened: its exit status says whether a browser took the link. It is watched
    // (and reaped) off the caller's thread: a browser it runs itself may take seconds to fail.
    std::thread([pid, done = std::move(done)] {
        const auto end = std::chrono::steady_clock::now() + kXdgOpenVerdict;
        int status = 0;
        for (;;) {
            const pid_t ended = ::waitpid(pid, &status, WNOHANG);
            if (ended == pid) {
                const bool opened = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                if (!opened) {
                    diagnose("DesktopBrowser: xdg-open found no browser for the link (status " +
                             std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
                }
                done(opened);
                return;
            }
            if (ended < 0 && errno != EINTR) {
                diagnose("DesktopBrowser: xdg-open's outcome is unknown");
                done(false);
                return;
            }
            if (std::chrono::steady_clock::now() >= end) {
                break;
            }
            std::this_thread::sleep_for(kXdgOpenPoll);
        }
        // Still running: it runs the browser with the link.
        done(true);
        ::waitpid(pid, &status, 0);
    }).detach();
}

void DesktopBrowser::setDiagnostics(Diagnostics diagnostics) {
    std::lock_guard lock(diagnosticsMutex());
    diagnosticsSink() = std::move(diagnostics);
}

bool DesktopBrowser::isAcceptable(const std::string& url) {
    const std::string scheme = UrlOpener::schemeOf(url);
    if ((scheme != "http" && scheme != "https") || url.size() > kLongestUrl) {
        return false;
    }
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

void DesktopBrowser::open(const std::string& url, Done done) {
    if (!isAcceptable(url)) {
        // The caller logs what may be said of the link.
        diagnose("DesktopBrowser: refused a link that is not a plain http(s) URL");
        done(false);
        return;
    }
    if (launchWithGio(url)) {
        done(true);
        return;
    }
    openWithXdgOpen(url, std::move(done));
}

bool DesktopBrowser::open(const std::string& url) {
    auto outcome = std::make_shared<std::promise<bool>>();
    std::future<bool> opened = outcome->get_future();
    open(url, [outcome](bool taken) { outcome->set_value(taken); });
    return opened.get();
}

}  // namespace oskit
