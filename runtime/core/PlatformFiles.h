#pragma once

#include "runtime/core/ByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace tavix {

// Paths and whole-file access for the runtime. Paths are UTF-8. Failures are reported by an empty
// buffer, false or 0, never logged. No shared state: safe from worker threads.

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::string getResourcePath();
std::string getDocumentsDirectory();

// Every file the runtime opens goes through here.
FileHandle openFile(const std::string& path, const char* mode);

// The whole file; empty when it cannot be opened or its status cannot be read. A NUL follows the
// bytes (not counted in the size) so text can be read in place.
ByteBuffer readFile(const std::string& path);
ByteBuffer readResourceFile(const std::string& name);
bool resourceFileExists(const std::string& name);
bool resourceDirectoryExists(const std::string& name);

// The size of a regular file; 0 when it has none or its status cannot be read.
std::uint64_t regularFileSize(const std::string& path);
bool isRegularFile(const std::string& path);
bool isDirectory(const std::string& path);
bool isAbsolutePath(const std::string& path);
bool isAbsoluteCPath(const char* path);

// Replaces the file with `length` bytes; true when it was written and closed cleanly.
bool writeFile(const std::string& path, const void* bytes, size_t length);
// Only for an absolute path.
bool appendFile(const std::string& path, const void* bytes, size_t length);
bool removeFile(const std::string& path);
bool renameFile(const std::string& from, const std::string& to);

// Creates the directory and every missing parent (mode 0777).
bool makeDirectories(const std::string& path);
// Creates the directories above the path's last component.
bool makeParentDirectories(const std::string& path);

// Seconds since the epoch; 0 when the status cannot be read.
std::int64_t fileModificationTime(const std::string& path);

}  // namespace tavix
