#pragma once

#include "runtime/services/files/FsPath.h"
#include "runtime/services/fs/FsError.h"

#include <string>
#include <vector>

namespace tavix {

// The rules by which the fs tasks reach the disk: only below the game roots. The roots exist only
// in the mini-game run modes; without them a user path would resolve to a bare relative text
// (the process's current directory), so it is not on the disk at all.

// A user, cache, tmp or package path whose disk path lies under its root.
bool isOnDisk(const FsPath& path);
// The path names a root itself ("user://user"), which no task may remove or move away.
bool isRootDirectory(const FsPath& path);
// FsPath::exists and FsPath::isDirectory, false for a path that is not on the disk (a package
// entry exists while its archive is mounted).
bool fsExists(const FsPath& path);
bool fsIsDirectory(const FsPath& path);
// FsPath::stat for paths on the disk and package entries.
std::optional<FsStat> fsStat(const FsPath& path);

// The stat of `name` inside the directory at `directory` (a disk path), by FsPath::stat's rules:
// none for a name ending in ".js" or for anything but a regular file or a directory. The name is
// used as it is, never parsed as a script path.
std::optional<FsStat> statDirectoryEntry(const std::string& directory, const std::string& name);

// The names in a directory other than "." and ".." in the order the system gives them; the error
// when it cannot be read (1 for a missing one, 3 for a file, else 6).
struct DirectoryListing {
    std::vector<std::string> names;
    FsError error = FsOk;
};
DirectoryListing listDirectory(const std::string& diskPath);

}  // namespace tavix
