#pragma once

#include <string>

namespace tavix {

// The mini-game roots under the work directory and the small file operations the fs tasks share.
// The roots are set once per context start, before any task runs, and only read afterwards.
namespace FileRoots {

constexpr const char* kScheme = "user://";

// Sets the five roots from the file system's work directory and creates their folders.
void createMiniGameRoots();
// Back to empty texts, as at program start (run mode 0).
void clearRoots();

const std::string& userRoot();
const std::string& cacheRoot();
const std::string& tmpRoot();
const std::string& packageRoot();
const std::string& subpacksRoot();

}  // namespace FileRoots

// The text before its last '/', a trailing '/' skipped first; empty for "abc" and "/abc".
std::string parentDirectory(const std::string& text);
bool makeParentDirectory(const std::string& path);
// Writes a mounted package's entry under the package root; outPath is set even on failure.
bool staticUnzipFile(const std::string& name, std::string& outPath);
std::string toDiskPath(const std::string& text);
std::string extractPackagedFile(const std::string& text);
// A fresh temporary name under the tmp root (the file is not created). Without a tmp root (the
// mini-game roots were never made) there is no such name: false, with both outputs emptied, as a
// bare name would land in the process's current directory. Main thread only.
bool makeTempFilePath(std::string* diskPath, std::string* scriptPath, const std::string& extension);

}  // namespace tavix
