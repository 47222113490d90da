#include "runtime/dom/LastPageScripts.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "runtime/dom/DocumentLoader.h"
#include "runtime/dom/HtmlParser.h"
#include "runtime/dom/PageRequest.h"
#include "runtime/dom/ScriptPreloader.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/network/Network.h"

namespace tavix {

namespace {

// A copy larger than this is not read for its scripts (start pages are small; parsing a large one
// twice would cost more than the early downloads save): the page's own parse finds them.
constexpr std::uint64_t kMaxCopyBytes = std::uint64_t{1} << 20;

// The download is all that is wanted: the page's own fetch of the script hears the outcome.
class PrefetchListener final : public UrlRequestListener {
public:
    void onSuccess(const std::string&, const std::string&) override {}
    void onSuccess(const std::string&, const std::uint8_t*, size_t, bool) override {}
    void onError(const std::string&) override {}
    void onTimeout(const std::string&) override {}
    void onHeader(const std::string&, std::int32_t) override {}
};

}  // namespace

void prefetchLastPageScripts(Network& network, const std::string& pageUrl, const std::string& charset) {
    const std::string url = network.cache().resolveUrl(pageUrl);
    CacheLookup found;
    // Only a copy the network wrote: local games (preloaded, packaged) have nothing to fetch early,
    // and a stored redirect leaves the page's own address unknown.
    if (url.empty() || !network.cache().lookup(url, found) ||
        (found.code != LookupMiss && found.code != LookupCachedFile) || found.localPath.empty()) {
        return;
    }
    FileSystem& files = FileSystem::shared();
    const std::uint64_t size = files.sizeOf(found.localPath);
    if (size == 0 || size > kMaxCopyBytes) {
        return;
    }
    const ByteBuffer text = files.readText(found.localPath, false, charset);
    const HtmlParse parse = HtmlParser::parseDocument(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), HtmlLimits::fromOptions());
    if (!parse.root) {
        return;
    }
    std::unordered_set<std::string> started;
    std::unordered_map<std::string, size_t> perHost;
    DocumentLoader::forEachScriptSource(parse.root.get(), url, [&](DomNode*, const std::string& script) {
        // As many of each host's, and in all, as the page's loader fetches at once; it fetches
        // the rest as those finish.
        if (started.size() >= ScriptPreloader::kMaxFetches || started.count(script)) {
            return;
        }
        size_t& fromHost = perHost[ScriptPreloader::hostOf(script)];
        if (fromHost >= ScriptPreloader::kMaxFetchesPerHost) {
            return;
        }
        ++fromHost;
        started.insert(script);
        // The request the page's loader makes for a script, so that its later one joins this download.
        network.request(pageRequest(script, 0, kPageScriptDeadlineMs), std::make_unique<PrefetchListener>());
    });
}

}  // namespace tavix
