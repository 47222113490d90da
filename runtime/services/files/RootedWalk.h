#pragma once

#include "runtime/services/files/UniqueFd.h"

#include <fcntl.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tavix {

// A folder a path may lead into, as it was given and with its links resolved.
struct WalkRoot {
    std::string given;
    std::string resolved;
};

// Where a walk ends.
enum class WalkTarget {
    // The file or folder itself; a link in its last name is followed.
    File,
    // The folder holding the last name, which is not followed: a link is renamed or removed itself.
    Parent,
    // The deepest folder that exists, and the names below it that do not exist yet.
    DeepestFolder,
};

struct WalkEnd {
    // The opened file (File) or folder (Parent, DeepestFolder).
    UniqueFd fd;
    // Parent: the last name. DeepestFolder: the missing names, outermost first.
    std::vector<std::string> names;
};

// Opens an absolute path by walking from the opened folder of the root it starts in, one name at a
// time, so that the file opened is the file the rules allow even while another process swaps links:
// a link is read and followed by the walk itself, and its target, like a ".." above a root, must lie
// in one of the roots again. `flags` (File only) are open(2) flags; O_CLOEXEC is added. None on
// failure, with errno set; a path that leads out of the roots fails with ENOENT, as a missing file.
std::optional<WalkEnd> walkFromRoots(const std::vector<WalkRoot>& roots, const std::string& path,
                                     WalkTarget target, int flags = O_RDONLY, mode_t mode = 0);

// Whether the path, taken as written, begins in one of the roots' folders.
bool startsInRoots(const std::vector<WalkRoot>& roots, const std::string& path);

// Whether a walk may first ask the kernel to resolve the path beneath the root in one call
// (openat2); turned off when the kernel lacks it, and by tests of the walk itself.
void setKernelBeneathLookup(bool allowed);

// The path the kernel has for an open file or folder; none when it cannot say.
std::optional<std::string> pathOfOpenFile(int fd);

}  // namespace tavix
