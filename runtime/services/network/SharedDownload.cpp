#include "runtime/services/network/SharedDownload.h"

#include "runtime/services/network/RequestInfo.h"

namespace tavix {

std::optional<std::string> sharedDownloadKey(const RequestInfo& info) {
    if (info.type != GetToCache || !info.savePath.empty() || info.url.empty()) {
        return std::nullopt;
    }
    // Cookies come from the one shared store, so the URL and the header lines stand for the
    // credentials; the limits decide whether a slow or large answer fails.
    std::string key = std::to_string(info.timeout) + ' ' + std::to_string(info.totalTimeout) + ' ' +
                      std::to_string(info.maxMemoryBody) + ' ' + (info.readWhole ? '1' : '0') + ' ' +
                      info.url;
    for (const std::string& line : info.headers) {
        // Length-prefixed, so that no two lists of lines give one text.
        key += '\n' + std::to_string(line.size()) + ':' + line;
    }
    return key;
}

}  // namespace tavix
