/*
 * Finds resources inside a bundle folder and reads its Info.plist as a dictionary. Relative names
 * must pass staysInside before they are joined to the bundle path. Info.plist values are shared
 * through a process-wide cache, guarded by a mutex, keyed by path and checked against the file's
 * size and modification time. Each Bundle object then keeps the value it first got.
 */
#include "oskit/foundation/Bundle.h"

#include "oskit/app/AppPaths.h"
#include "oskit/foundation/PropertyList.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace oskit {

namespace {

// A relative name stays inside its folder: no absolute path and no ".." step.
bool staysInside(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') {
        return false;
    }
    // Iterating a path yields its steps, so "a/../b" is refused while a step like "a..b" passes.
    for (const auto& step : std::filesystem::path(relative)) {
        if (step == "..") {
            return false;
        }
    }
    return true;
}

// Info.plist files read so far, by path, with the size and time they had: the main bundle is made
// afresh by every caller, and its Info.plist is read often (the defaults' suite is named by it).
struct CachedInfo {
    off_t size;
    timespec modified;
    std::shared_ptr<const Value> info;
};
std::mutex g_infoMutex;
std::map<std::string, CachedInfo> g_infoCache;

std::shared_ptr<const Value> readInfo(const std::string& path) {
    struct stat file {};
    // stat runs before the lock. A missing file skips the cache and also drops any entry left from
    // before.
    const bool exists = ::stat(path.c_str(), &file) == 0;
    std::lock_guard lock(g_infoMutex);
    auto found = g_infoCache.find(path);
    if (exists && found != g_infoCache.end() && found->second.size == file.st_size &&
        found->second.modified.tv_sec == file.st_mtim.tv_sec && found->second.modified.tv_nsec == file.st_mtim.tv_nsec) {
        return found->second.info;
    }
    auto info = exists ? propertyListFromFile(path) : std::nullopt;
    // A file that is unreadable, or whose top level is not a dictionary, becomes an empty
    // dictionary, so callers can index the result.
    auto value = std::make_shared<const Value>(info && info->isDictionary() ? std::move(*info) : Value(ValueDictionary()));
    if (exists) {
        g_infoCache[path] = CachedInfo{file.st_size, file.st_mtim, value};
    } else if (found != g_infoCache.end()) {
        g_infoCache.erase(found);
    }
    return value;
}

}  // namespace

Bundle::Bundle(std::string path) : m_path(std::move(path)) {}

Bundle Bundle::main() {
    return Bundle(AppPaths::resourceDirectory());
}

const Value& Bundle::infoDictionary() const {
    // The value is read once per object, so a later change to the file is seen only by a Bundle
    // made afterwards.
    if (!m_info) {
        m_info = readInfo(m_path + "/Info.plist");
    }
    return *m_info;
}

std::string Bundle::bundleIdentifier() const {
    return infoDictionary()["CFBundleIdentifier"].string();
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                   std::string_view subdirectory) const {
    // Name "icon", type "png" and subdirectory "img" give "img/icon.png". The whole path,
    // subdirectory included, must pass staysInside.
    std::string relative(subdirectory);
    if (!relative.empty()) {
        relative += '/';
    }
    relative += name;
    if (!type.empty()) {
        relative += '.';
        relative += type;
    }
    if (!staysInside(relative)) {
        return std::nullopt;
    }
    std::string path = m_path + "/" + relative;
    std::error_code error;
    // The error_code overload reports failure instead of throwing, and any error counts as the
    // file not existing.
    if (!std::filesystem::exists(path, error)) {
        return std::nullopt;
    }
    return path;
}

std::optional<Bundle> Bundle::bundleAt(std::string_view relativePath) const {
    if (!staysInside(relativePath)) {
        return std::nullopt;
    }
    std::string path = m_path + "/" + std::string(relativePath);
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        return std::nullopt;
    }
    return Bundle(std::move(path));
}

}  // namespace oskit
