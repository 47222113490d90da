#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// localStorage holds at most this many UTF-16 code units of keys and values together per game,
// as browsers count them (5 Mi characters), so that a game cannot fill the disk. The key list
// reports the same limit as kilobytes of UTF-16.
constexpr std::uint64_t kStorageQuotaUnits = 5 * 1024 * 1024;
constexpr int kStorageLimitKilobytes = static_cast<int>(kStorageQuotaUnits * 2 / 1024);
// The key list's size when the store's file cannot be examined.
constexpr int kStorageUnknownSizeKilobytes = 2;

// The size of the store's file; none when it cannot be examined.
std::optional<std::uint64_t> storageFileBytes(const std::string& path);
// A size in bytes as the key list gives it: whole kilobytes, or kStorageUnknownSizeKilobytes for none.
int storageKilobytes(std::optional<std::uint64_t> bytes);

// The UTF-16 code units of a WTF-8 text (a four-byte sequence is a surrogate pair, a lone
// surrogate's three bytes one unit).
std::uint64_t utf16Units(std::string_view wtf8);
// What an item takes of the quota.
inline std::uint64_t storageItemUnits(std::string_view key, std::string_view value) {
    return utf16Units(key) + utf16Units(value);
}

// A key (WTF-8) as a browser's JSON.stringify writes it, so that JSON.parse gives the key back
// exactly and the text is UTF-8: control characters and lone surrogates as \u escapes.
void appendStorageKeyJson(std::string& out, std::string_view wtf8);

// {"limitSize":10240,"currentSize":N,"keys":[...]}, the keys written as appendStorageKeyJson does.
std::string makeStorageKeyList(int currentSizeKilobytes, const std::vector<std::string>& keys);

}  // namespace tavix
