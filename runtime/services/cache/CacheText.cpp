/*
 * Small string helpers for the download cache: a case-insensitive test for http and https URLs, a
 * case-sensitive prefix test, and splitting of paths at their last '/' or '.'.
 */
#include "runtime/services/cache/CacheText.h"

#include "runtime/services/cache/CacheKey.h"

#include "oskit/foundation/AsciiCase.h"

namespace tavix {

bool isHttpUrl(std::string_view text) {
    return oskit::startsWithIgnoringAsciiCase(text, "http://") ||
           oskit::startsWithIgnoringAsciiCase(text, "https://");
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string fileNameOf(std::string_view text) {
    size_t slash = text.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(text.substr(slash + 1));
}

std::string dirnameOf(const CacheKey& key) {
    size_t slash = key.noQuery.rfind('/');
    return slash == std::string::npos ? std::string() : key.noQuery.substr(0, slash + 1);
}

size_t fileExtensionOf(std::string_view text) {
    size_t dot = text.rfind('.');
    size_t slash = text.rfind('/');
    // A dot before the last slash belongs to a directory, so the end is returned: "a.b/c" has its
    // dot at 1 and its slash at 3, giving 5.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return text.size();
    }
    return dot;
}

}  // namespace tavix
