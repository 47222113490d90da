#pragma once

#include <string>
#include <vector>

namespace tavix {

// Reported in the key list only; nothing enforces it.
constexpr int kStorageLimitKilobytes = 10240;
// The key list's size when the store's file cannot be examined.
constexpr int kStorageUnknownSizeKilobytes = 2;

// The size of the file in whole kilobytes, or kStorageUnknownSizeKilobytes.
int storageFileKilobytes(const std::string& path);

// {"limitSize":10240,"currentSize":N,"keys":[...]}, the keys escaped as JSON strings.
std::string makeStorageKeyList(int currentSizeKilobytes, const std::vector<std::string>& keys);

}  // namespace tavix
