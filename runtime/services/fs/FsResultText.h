#pragma once

#include "runtime/services/files/FsPath.h"

#include <string>
#include <utility>
#include <vector>

namespace tavix {

// The JSON texts the fs tasks deliver. Names are escaped as JSON strings (a name holding a quote
// cannot break the text).

// {"mode":M,"size":S,"lastAccessedTime":A,"lastModifiedTime":T}
std::string statObjectText(const FsStat& stat);
// ["name",{stat},...,"/",{stat of the directory}]; `entries` hold name and stat text.
std::string statListText(const std::vector<std::pair<std::string, std::string>>& entries);
// ["name",...]
std::string directoryListText(const std::vector<std::string>& names);

struct SavedFile {
    std::string filePath;
    int64_t size = 0;
    int64_t createTime = 0;
};
// [{"filePath":...,"size":...,"createTime":...},...]
std::string savedFileListText(const std::vector<SavedFile>& files);

}  // namespace tavix
