#pragma once

#include "runtime/services/files/RootedWalk.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// Which files a game's script may name. A game reaches its own folder, the work directory (the
// download cache, its mini-game roots, temporary and saved files) and the bundle's resources, and
// nothing else on the disk. A file a script names is opened through open() or openParent(), which
// walk from the root's folder, so that a link another process swaps in after a check cannot lead
// out; confine() is for names handed on to code that opens them itself.
// Thread-safe: image and sound loads ask from worker threads.
namespace GameFileAccess {

// The folder of a game started from a local folder or file: URL; empty for none.
void setGameFolder(const std::string& folder);
std::string gameFolder();

// For an absolute path: the path with ".", ".." and symbolic links resolved when the file (or
// folder) exists and lies inside a root; none otherwise, so that a refused path looks missing.
// A relative path names a package entry or a resource: it comes back unchanged unless a ".."
// segment would climb out. A NUL anywhere is refused: the system would cut the path there.
std::optional<std::string> confine(const std::string& path);

// confine() for a file or folder that may not exist yet (a write, a new folder): the part of the
// path that exists is resolved, and the names after it may not be "." or "..".
std::optional<std::string> confineForWrite(const std::string& path);

// The file or folder an absolute path names, opened when it lies inside a root; an invalid
// descriptor (errno set, ENOENT for a refusal) otherwise. `flags` are open(2) flags.
UniqueFd open(const std::string& path, int flags, mode_t mode = 0);
// The folder holding the path's last name, opened the same way, and that name, not followed.
std::optional<WalkEnd> openParent(const std::string& path);
// The deepest folder of the path that exists, opened the same way, and the names still missing.
std::optional<WalkEnd> openDeepestFolder(const std::string& path);

// Whether an absolute path, as written, begins in a root: a game's path that passed confine() does.
bool startsInARoot(const std::string& path);

// For code that opens a file by name itself (a library): a name of the open file that leads to it
// alone, whatever happens to its path; valid while the descriptor stays open.
std::string nameOfOpenFile(int fd);

// Whether a "/"-separated name has a ".." segment.
bool hasParentSegment(std::string_view name);

}  // namespace GameFileAccess

}  // namespace tavix
