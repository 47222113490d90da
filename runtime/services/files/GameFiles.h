#pragma once

#include "runtime/core/ByteBuffer.h"
#include "runtime/services/files/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>

namespace tavix {

// The file operations on a game's absolute paths, each on the file GameFileAccess opens or the
// folder it opens around the last name, so none can be led out of the roots by a link swapped in
// meanwhile. A refused path fails as a missing one would. Thread-safe.
namespace GameFiles {

// The regular file the path names, opened with open(2) `flags` (0666 when it is made); invalid
// for anything else, and a FIFO put in its place does not stall the open.
UniqueFd openRegular(const std::string& path, int flags = O_RDONLY);

// The status of the file or folder (a link in the last name followed).
std::optional<struct stat> status(const std::string& path);
bool isRegularFile(const std::string& path);
bool isDirectory(const std::string& path);

// The whole regular file with a NUL after its bytes (not counted); none for anything else.
std::optional<ByteBuffer> read(const std::string& path);
// Replaces or extends a regular file, creating it; a short write or failed close is a failure.
bool write(const std::string& path, const void* bytes, size_t size);
bool append(const std::string& path, const void* bytes, size_t size);

// Creates the folder and every missing folder above it.
bool makeDirectories(const std::string& path);
// Removes a file, a link (never what it leads to) or a folder, with its contents when recursive.
bool remove(const std::string& path, bool recursive);
bool rename(const std::string& from, const std::string& to);

}  // namespace GameFiles

}  // namespace tavix
