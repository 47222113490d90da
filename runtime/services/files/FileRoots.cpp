/*
 * Sets up and reports the mini-game's directory roots under the work directory, and copies package
 * entries to disk where a real file path is needed. createMiniGameRoots fills the shared roots and
 * creates each directory. Until it runs, or after clearRoots, every root is "", and
 * makeTempFilePath then fails. toDiskPath and extractPackagedFile go through staticUnzipFile,
 * which checks the entry name, confines the target and writes it under the package root.
 */
#include "runtime/services/files/FileRoots.h"

#include "runtime/core/Log.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FsPath.h"
#include "runtime/services/files/GameFileAccess.h"
#include "runtime/services/files/GameFiles.h"

#include <sys/time.h>

#include <cstdio>
#include <memory>

namespace tavix {

namespace {

struct Roots {
    std::string user;
    std::string cache;
    std::string tmp;
    std::string package;
    std::string subpacks;
};

Roots& roots() {
    static Roots instance;
    return instance;
}

// Part of each temp name, so two names made in the same microsecond still differ.
int32_t g_tempCounter = 0;

// An entry name from a package may only land under the package root.
bool isSafeEntryName(const std::string& name) {
    // The name must be a package path that FsPath keeps unchanged; any name it would rewrite is
    // refused.
    return FsPath(name).kind() == FsPathPackage && FsPath(name).name() == name;
}

}  // namespace

namespace FileRoots {

void createMiniGameRoots() {
    const std::string& work = FileSystem::shared().rootPath();
    Roots& r = roots();
    r.user = work + "user/";
    r.cache = work + "cache/";
    r.tmp = work + "tmp/";
    r.package = work + "package/";
    r.subpacks = work + "subpacks/";
    for (const std::string* dir : {&r.user, &r.cache, &r.tmp, &r.package, &r.subpacks}) {
        FileSystem::shared().makeDirs(*dir);
    }
}

void clearRoots() {
    roots() = Roots();
}

const std::string& userRoot() {
    return roots().user;
}
const std::string& cacheRoot() {
    return roots().cache;
}
const std::string& tmpRoot() {
    return roots().tmp;
}
const std::string& packageRoot() {
    return roots().package;
}
const std::string& subpacksRoot() {
    return roots().subpacks;
}

}  // namespace FileRoots

// "/a/b/c" gives "/a/b", and a trailing slash is ignored, so "/a/b/" gives "/a".
std::string parentDirectory(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    size_t end = text.size();
    if (text.back() == '/') {
        --end;
    }
    size_t slash = end == 0 ? std::string::npos : text.rfind('/', end - 1);
    // No slash, or only the leading one, gives "" rather than "/": "/a" and "a" both have no
    // parent here.
    if (slash == std::string::npos || slash == 0) {
        return {};
    }
    return text.substr(0, slash);
}

bool makeParentDirectory(const std::string& path) {
    std::string parent = parentDirectory(path);
    if (!GameFiles::makeDirectories(parent)) {
        logMessage(LogError, "mkdir [%s] failed", parent.c_str());
        return false;
    }
    return true;
}

bool staticUnzipFile(const std::string& name, std::string& outPath) {
    FileSystem& files = FileSystem::shared();
    if (!isSafeEntryName(name) || !files.hasArchiveEntry(name)) {
        logMessage(LogError, "staticUnzipFile fileExist fail: [%s]", name.c_str());
        return false;
    }
    ByteBuffer bytes = files.readFromArchives(name);
    // The copy sits at the package root plus the entry name and is rewritten on every call.
    outPath = FileRoots::packageRoot() + name;
    // A link left in the package root must not carry the entry out of the game's roots.
    if (!GameFileAccess::confineForWrite(outPath)) {
        logMessage(LogError, "staticUnzipFile outside the roots: [%s]", name.c_str());
        return false;
    }
    if (!makeParentDirectory(outPath)) {
        logMessage(LogError, "staticUnzipFile makeParentDir fail: [%s]", name.c_str());
        return false;
    }
    if (!GameFiles::write(outPath, bytes.data(), bytes.size())) {
        logMessage(LogError, "staticUnzipFile writeFile fail: [%s]", name.c_str());
        return false;
    }
    return true;
}

std::string toDiskPath(const std::string& text) {
    FsPath path(text);
    if (!path.exists()) {
        return {};
    }
    if (path.kind() != FsPathPackage) {
        return path.diskPath();
    }
    std::string out;
    // A package path is extracted on each call; any other existing path maps straight to its disk
    // path, and a missing one gives "".
    return staticUnzipFile(path.name(), out) ? out : std::string();
}

std::string extractPackagedFile(const std::string& text) {
    if (FsPath(text).kind() != FsPathPackage) {
        return {};
    }
    std::string out;
    return staticUnzipFile(text, out) ? out : std::string();
}

bool makeTempFilePath(std::string* diskPath, std::string* scriptPath, const std::string& extension) {
    if (FileRoots::tmpRoot().empty()) {
        for (std::string* out : {diskPath, scriptPath}) {
            if (out) {
                out->clear();
            }
        }
        return false;
    }
    ++g_tempCounter;
    timeval now{};
    gettimeofday(&now, nullptr);
    char base[64];
    // The counter and the seconds and microseconds run together: counter 3, 100 seconds and 5
    // microseconds give "tmp_31005".
    std::snprintf(base, sizeof(base), "tmp_%d%ld%ld", g_tempCounter, static_cast<long>(now.tv_sec),
                  static_cast<long>(now.tv_usec));
    if (diskPath) {
        *diskPath = FileRoots::tmpRoot() + base + extension;
    }
    // The same file named through the script-side scheme under "tmp/".
    if (scriptPath) {
        *scriptPath = std::string(FileRoots::kScheme) + "tmp/" + base + extension;
    }
    return true;
}

}  // namespace tavix
