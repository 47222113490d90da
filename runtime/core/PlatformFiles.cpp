/*
 * Implements the runtime's file helpers on the C standard library and the POSIX stat, mkdir,
 * remove and rename calls, with the resource and documents roots taken from the app's path
 * provider. Every query stats the path again and treats a failed stat as absent. Every write goes
 * through one helper that opens, writes and closes the file. Directory creation walks the path by
 * its slashes.
 */
#include "runtime/core/PlatformFiles.h"

#include "oskit/app/AppPaths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace tavix {

namespace {

bool statPath(const std::string& path, struct stat& info) {
    return ::stat(path.c_str(), &info) == 0;
}

// A directory that appeared meanwhile (another worker making the same tree) counts as made.
bool makeOneDirectory(const std::string& path) {
    // mkdir's 0777 is further reduced by the process umask, as with any mkdir call.
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && isDirectory(path));
}

bool closeCleanly(FileHandle file) {
    // Releases the file from the handle before closing it, so the deleter does not close it a
    // second time, and reports fclose's result, which the deleter would discard.
    return std::fclose(file.release()) == 0;
}

}  // namespace

std::string getResourcePath() {
    return oskit::AppPaths::resourceDirectory();
}

std::string getDocumentsDirectory() {
    return oskit::AppPaths::documentsDirectory();
}

FileHandle openFile(const std::string& path, const char* mode) {
    return FileHandle(std::fopen(path.c_str(), mode));
}

ByteBuffer readFile(const std::string& path) {
    ByteBuffer buffer;
    FileHandle file = openFile(path, "rb");
    struct stat info;
    // An open that succeeds but whose fstat fails also gives the empty buffer; the handle closes
    // the file on every return path.
    if (!file || ::fstat(fileno(file.get()), &info) != 0) {
        return buffer;
    }
    size_t size = static_cast<size_t>(info.st_size);
    // One extra byte is reserved for the terminator; a 10-byte file gets an 11-byte block.
    auto* block = static_cast<char*>(std::malloc(size + 1));
    if (!block) {
        return buffer;
    }
    size_t read = std::fread(block, 1, size, file.get());
    // The NUL goes after the bytes actually read, so a file that shrank between fstat and fread
    // still ends in a terminator inside the block.
    block[read] = '\0';
    // The buffer is given the count read, which excludes the NUL.
    buffer.adopt(block, read);
    return buffer;
}

ByteBuffer readResourceFile(const std::string& name) {
    return readFile(getResourcePath() + "/" + name);
}

bool resourceFileExists(const std::string& name) {
    return isRegularFile(getResourcePath() + "/" + name);
}

bool resourceDirectoryExists(const std::string& name) {
    return isDirectory(getResourcePath() + "/" + name);
}

std::uint64_t regularFileSize(const std::string& path) {
    struct stat info;
    // Directories, other non-regular files and missing paths all give 0, so 0 alone does not tell
    // an empty file from an absent one.
    return statPath(path, info) && S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return statPath(path, info) && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return statPath(path, info) && S_ISDIR(info.st_mode);
}

bool isAbsolutePath(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

bool isAbsoluteCPath(const char* path) {
    return path && path[0] == '/';
}

namespace {

// A short write or a failed close both count as failure: the caller must not trust the file.
bool putBytes(const std::string& path, const char* mode, const void* bytes, size_t length) {
    // Null bytes are accepted only with length 0, which just opens the file, creating or
    // truncating it as the mode says.
    if (!bytes && length > 0) {
        return false;
    }
    FileHandle file = openFile(path, mode);
    if (!file) {
        return false;
    }
    if (length > 0 && std::fwrite(bytes, 1, length, file.get()) != length) {
        // The close result is ignored here because the write has already failed; moving the handle
        // in still closes the file.
        closeCleanly(std::move(file));
        return false;
    }
    return closeCleanly(std::move(file));
}

}  // namespace

bool writeFile(const std::string& path, const void* bytes, size_t length) {
    return putBytes(path, "wb", bytes, length);
}

bool appendFile(const std::string& path, const void* bytes, size_t length) {
    // A relative path is refused before anything is opened; "a+" creates the file if needed and
    // always writes at its end.
    return isAbsolutePath(path) && putBytes(path, "a+", bytes, length);
}

bool removeFile(const std::string& path) {
    return std::remove(path.c_str()) == 0;
}

bool renameFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool makeDirectories(const std::string& path) {
    if (isDirectory(path)) {
        return true;
    }
    std::string target = path;
    // Drops one trailing slash, so "/a/b/" is handled as "/a/b"; a lone "/" is kept as it is.
    if (target.size() > 1 && target.back() == '/') {
        target.pop_back();
    }
    // Find the longest prefix that already is a directory, then create each component after it.
    size_t start = 0;
    // Example: for "/a/b/c" with "/a" existing, slash 4 tests "/a/b" (absent), then slash 2 tests
    // "/a" (present), so start becomes 3. The loop stops before slash 0, so the root is never
    // tested.
    for (size_t slash = target.rfind('/'); slash != std::string::npos && slash > 0;
         slash = target.rfind('/', slash - 1)) {
        if (isDirectory(target.substr(0, slash))) {
            start = slash + 1;
            break;
        }
    }
    for (size_t slash = target.find('/', start); slash != std::string::npos;
         slash = target.find('/', slash + 1)) {
        // A leading slash would name an empty prefix, so creation starts at the next slash.
        if (slash == 0) {
            continue;
        }
        if (!makeOneDirectory(target.substr(0, slash))) {
            return false;
        }
    }
    return makeOneDirectory(target);
}

bool makeParentDirectories(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // Example: "/a/b/file" makes "/a/b"; "/a/b/" ignores its trailing slash and makes "/a". A path
    // with no slash, or with only a leading one, has no parent to make and counts as success.
    size_t end = path.back() == '/' ? path.size() - 1 : path.size();
    size_t slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    if (slash == std::string::npos || slash == 0) {
        return true;
    }
    return makeDirectories(path.substr(0, slash));
}

std::int64_t fileModificationTime(const std::string& path) {
    struct stat info;
    // Whole seconds only; a missing file and a file dated at the epoch both read 0.
    return statPath(path, info) ? static_cast<std::int64_t>(info.st_mtime) : 0;
}

}  // namespace tavix
