/*
 * Works out the application's resource and data folders: a path given to a setter wins, otherwise
 * every call derives the answer again from environment variables, the executable's location and
 * the home folder, without storing it. The documents, library and caches folders are built from
 * the data folder on each call, so they follow a later setDataDirectory. The mutex guards only the
 * two stored overrides; the environment search runs outside it.
 */
#include "oskit/app/AppPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>

#ifndef TAVIX_SOURCE_DIR
// With no value from the build, the last fallback for resources is just "/resources".
#define TAVIX_SOURCE_DIR ""
#endif

namespace oskit {

namespace {

std::mutex g_pathsMutex;
std::optional<std::string> g_resourceDirectory;
std::optional<std::string> g_dataDirectory;

// An unset variable and an empty one both give empty text, and every caller treats both as absent.
std::string appPathsEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool isDirectory(const std::string& path) {
    struct stat status {};
    // An empty path is refused without a system call; stat follows symbolic links, so a link to a
    // folder counts as one.
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string homeDirectory() {
    // $HOME first, then the password database entry of the current user, and "/tmp" when neither
    // gives an answer.
    std::string home = appPathsEnvironment("HOME");
    if (!home.empty()) {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/tmp";
}

std::string executableDirectory() {
    std::string buffer(4096, '\0');
    // readlink returns a byte count and adds no terminator; on failure or an empty result the
    // empty text makes the resource search go straight to the source-tree fallback.
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return {};
    }
    buffer.resize(static_cast<std::size_t>(length));
    const auto slash = buffer.rfind('/');
    // "/opt/app/bin/game" gives "/opt/app/bin".
    return slash == std::string::npos ? std::string() : buffer.substr(0, slash);
}

std::string stripTrailingSlashes(std::string path) {
    // The size check keeps the root: "/" stays "/", while "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string resourceDirectoryFromEnvironment() {
    std::string fromEnvironment = appPathsEnvironment("TAVIX_RESOURCES");
    if (!fromEnvironment.empty()) {
        return stripTrailingSlashes(fromEnvironment);
    }
    // The executable's folder and each folder above it: the first with a "resources" folder.
    std::string directory = executableDirectory();
    // For an executable in /opt/app/bin this checks /opt/app/bin/resources, /opt/app/resources and
    // /opt/resources; it stops at a slash at position 0, so "/resources" at the root is never
    // checked.
    while (!directory.empty()) {
        const std::string candidate = directory + "/resources";
        if (isDirectory(candidate)) {
            return candidate;
        }
        const auto slash = directory.rfind('/');
        if (slash == std::string::npos || slash == 0) {
            break;
        }
        directory.resize(slash);
    }
    // Returned without checking that it exists.
    return stripTrailingSlashes(std::string(TAVIX_SOURCE_DIR) + "/resources");
}

std::string dataDirectoryFromEnvironment() {
    std::string fromEnvironment = appPathsEnvironment("TAVIX_DATA_HOME");
    if (!fromEnvironment.empty()) {
        return stripTrailingSlashes(fromEnvironment);
    }
    std::string xdg = appPathsEnvironment("XDG_DATA_HOME");
    if (!xdg.empty()) {
        // XDG_DATA_HOME="/x/" gives "/x" with the application's folder name appended.
        return stripTrailingSlashes(xdg) + "/tavix";
    }
    return stripTrailingSlashes(homeDirectory()) + "/.local/share/tavix";
}

}  // namespace

std::string AppPaths::resourceDirectory() {
    {
        // The lock is released before the environment search, so readlink and stat never run while
        // it is held.
        std::lock_guard lock(g_pathsMutex);
        if (g_resourceDirectory) {
            return *g_resourceDirectory;
        }
    }
    // Not stored, so each call repeats the search and sees any change to the environment or the
    // file system.
    return resourceDirectoryFromEnvironment();
}

std::string AppPaths::dataDirectory() {
    {
        std::lock_guard lock(g_pathsMutex);
        if (g_dataDirectory) {
            return *g_dataDirectory;
        }
    }
    return dataDirectoryFromEnvironment();
}

// Built from dataDirectory() on each call, so it follows an override set later.
std::string AppPaths::documentsDirectory() { return dataDirectory() + "/Documents"; }

std::string AppPaths::libraryDirectory() { return dataDirectory() + "/Library"; }

std::string AppPaths::cachesDirectory() { return libraryDirectory() + "/Caches"; }

void AppPaths::setResourceDirectory(std::string path) {
    std::lock_guard lock(g_pathsMutex);
    // Trailing slashes are dropped so that the derived paths join with one slash: "/tmp/d/" gives
    // "/tmp/d/Documents". An empty path is still stored as an override.
    g_resourceDirectory = stripTrailingSlashes(std::move(path));
}

void AppPaths::setDataDirectory(std::string path) {
    std::lock_guard lock(g_pathsMutex);
    g_dataDirectory = stripTrailingSlashes(std::move(path));
}

void AppPaths::reset() {
    // Clears both overrides in one locked step, so no caller sees one cleared and the other still
    // set.
    std::lock_guard lock(g_pathsMutex);
    g_resourceDirectory.reset();
    g_dataDirectory.reset();
}

}  // namespace oskit
