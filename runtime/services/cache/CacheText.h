#pragma once

#include <string>
#include <string_view>

namespace tavix {

struct CacheKey;

bool isHttpUrl(std::string_view text);
bool startsWith(std::string_view text, std::string_view prefix);
// The text after its last '/'; "" when it has none.
std::string fileNameOf(std::string_view text);
// The key without query up to and including its last '/'; "" when it has none.
std::string dirnameOf(const CacheKey& key);
// The position of the last '.' after the last '/', else the end of the text.
size_t fileExtensionOf(std::string_view text);

}  // namespace tavix
