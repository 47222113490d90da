#include "runtime/services/requests/ScriptFileFunctions.h"

#include <memory>
#include <optional>

#include "runtime/core/Log.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/core/TavixNativeCall.h"
#include "runtime/core/TavixNativeObject.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/GameFileAccess.h"
#include "runtime/services/files/GameFiles.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/UrlRequestListener.h"
#include "runtime/services/requests/TavixNativeRequests.h"

namespace tavix {

namespace {

// Hears where a synchronous download into the cache put the file, and whether the server had it.
class CacheFillListener final : public UrlRequestListener {
public:
    explicit CacheFillListener(std::string& path) : m_path(path) {}

    void onSuccess(const std::string&, const std::string& filePath) override {
        // A page of an error status is no script.
        if (m_status >= 200 && m_status < 300) {
            m_path = filePath;
        }
    }
    void onSuccess(const std::string&, const std::uint8_t*, size_t, bool) override {}
    void onError(const std::string&) override {}
    void onTimeout(const std::string&) override {}
    void onHeader(const std::string&, std::int32_t status) override { m_status = status; }

private:
    std::string& m_path;
    std::int32_t m_status = 0;
};

bool isHttpUrl(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// The cached file of an http(s) URL after a synchronous download; "" when it could not be had.
std::string downloadIntoCache(Network& network, const std::string& url) {
    std::string path;
    RequestInfo info;
    info.url = url;
    info.type = GetToCache;
    info.readWhole = true;
    network.requestSync(std::move(info), std::make_unique<CacheFillListener>(path));
    return path;
}

JSValueRef require(const TavixNativeCall& call) {
    NativeContext* context = NativeContext::current();
    if (ScriptEngine* engine = context ? context->scriptEngine() : nullptr) {
        runScriptFile(*engine, call.text(0));
    }
    return call.undefinedResult();
}

JSValueRef loadArchive(const TavixNativeCall& call) {
    // Only a package among the game's own files: any zip on the disk would be readable through it.
    const std::string name = call.text(0);
    if (!isAbsolutePath(name)) {
        return call.boolResult(GameFileAccess::confine(name) && FileSystem::shared().loadArchive(name));
    }
    // The zip reader opens the package by name: it is given the file the check opened.
    UniqueFd file = GameFileAccess::open(name, O_RDONLY);
    return call.boolResult(file &&
                           FileSystem::shared().loadArchive(GameFileAccess::nameOfOpenFile(file.get())));
}

// A script of the game's own; an absolute path is read from the file the check opened.
std::optional<ByteBuffer> readScriptSource(const std::string& path, const std::string& charset) {
    FileSystem& files = FileSystem::shared();
    if (!isAbsolutePath(path)) {
        if (!GameFileAccess::confine(path) || !files.exists(path)) {
            return std::nullopt;
        }
        return files.readText(path, false, charset);
    }
    std::optional<ByteBuffer> bytes = GameFiles::read(path);
    if (!bytes) {
        return std::nullopt;
    }
    return FileSystem::decodeText(std::move(*bytes), false, charset, path);
}

}  // namespace

bool runScriptFile(ScriptEngine& engine, const std::string& url) {
    TavixNative::LocalResource local = TavixNative::localResourceOf(url);
    NativeContext* context = engine.nativeContext();
    Network* network = context ? context->network() : nullptr;
    // A copy the cache may not use as it is (stale, or the body of an error status) is asked for
    // again, so a server's error page never runs as a script.
    if (!local.answersLocally && network && isHttpUrl(local.resolvedUrl)) {
        std::string fetched = downloadIntoCache(*network, local.resolvedUrl);
        if (fetched.empty()) {
            logMessage(LogError, "%s does not exist.", local.path.c_str());
            return false;
        }
        local.path = fetched;
        // The charset comes with the response just stored.
        local.charset = TavixNative::localResourceOf(url).charset;
    }
    std::optional<ByteBuffer> read = readScriptSource(local.path, local.charset);
    if (!read) {
        logMessage(LogError, "%s does not exist.", local.path.c_str());
        return false;
    }
    ByteBuffer text = std::move(*read);
    if (text.isEmpty()) {
        logMessage(LogError, "%s is empty.", local.path.c_str());
        return false;
    }
    std::string source(reinterpret_cast<const char*>(text.data()), text.size());
    engine.runScript(source.c_str(), url.c_str(), 0);
    return true;
}

void installScriptFileFunctions() {
    TavixNativeObject::install("require", tavixNativeCallback<require>);
    TavixNativeObject::install("loadArchive", tavixNativeCallback<loadArchive>);
}

}  // namespace tavix
