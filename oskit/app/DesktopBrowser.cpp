#include "oskit/app/DesktopBrowser.h"

#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <thread>

#include "oskit/app/UrlOpener.h"

extern char** environ;

namespace oskit {

namespace {

constexpr std::size_t kLongestUrl = 64 * 1024;

bool launchWithGio(const std::string& url) {
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
    if (!launched) {
        std::fprintf(stderr, "DesktopBrowser: no default handler for web links (%s)\n",
                     error ? error->message : "unknown");
    }
    if (error) {
        g_error_free(error);
    }
    return launched;
}

bool launchWithXdgOpen(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "DesktopBrowser: xdg-open could not be started\n");
        return false;
    }
    // xdg-open hands the URL to the browser and ends; it is reaped off the caller's thread.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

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

bool DesktopBrowser::open(const std::string& url) {
    if (!isAcceptable(url)) {
        // The caller logs what may be said of the link.
        std::fprintf(stderr, "DesktopBrowser: refused a link that is not a plain http(s) URL\n");
        return false;
    }
    return launchWithGio(url) || launchWithXdgOpen(url);
}

}  // namespace oskit
