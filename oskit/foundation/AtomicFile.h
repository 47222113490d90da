#pragma once

#include <string>
#include <string_view>

namespace oskit {

// Replaces the file at `path` with `bytes` so that a reader (or a process that crashed half-way)
// sees either the old file or the whole new one: the bytes go to a temporary file beside it, are
// flushed to the disk, and the temporary file is renamed over the old one. Missing parent
// directories are created. False, with the old file untouched, when any step fails.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

// Makes the folder (and any missing parents) and gives the folder itself mode 0700, so that only
// the user reads what is kept in it. False when it is not a folder afterwards.
bool makePrivateFolder(const std::string& path);

}  // namespace oskit
