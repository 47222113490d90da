#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// Which files a game's script may name. A game reaches its own folder, the work directory (the
// download cache, its mini-game roots, temporary and saved files) and the bundle's resources, and
// nothing else on the disk. Every path a script gives goes through confine() before it is opened.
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

// Whether a "/"-separated name has a ".." segment.
bool hasParentSegment(std::string_view name);

}  // namespace GameFileAccess

}  // namespace tavix
