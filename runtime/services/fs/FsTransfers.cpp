/*
 * Starts the fs transfers: file downloads, sub-package downloads, uploads and loading a file by
 * its source. Each checks its paths and the current context's Network, then builds a RequestInfo
 * and passes Network a listener that holds the script callback. A failure found before any request
 * calls onError at once with a short text; the functions that return a number then return -1,
 * otherwise Network's request number. loadFileWithSrc builds on the others: a package file or an
 * existing file is answered at once, and anything else becomes a checked download into a temporary
 * file.
 */
#include "runtime/services/fs/FsTransfers.h"

#include "runtime/core/NativeContext.h"
#include "runtime/core/ScriptKeys.h"
#include "runtime/core/Url.h"
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/GameFiles.h"
#include "runtime/services/fs/FsDisk.h"
#include "runtime/services/fs/FsTransferListeners.h"
#include "runtime/services/network/Network.h"

#include <memory>

namespace tavix::FsTransfers {

namespace {

constexpr const char* kNoSuchFile = "no such file or directory";

Network* currentNetwork() {
    NativeContext* context = NativeContext::current();
    // Null when no native context is current; every caller then reports kNoSuchFile.
    return context ? context->network() : nullptr;
}

void callWithText(CoreObject* callback, int keyIndex, const std::string& text) {
    Variant args[] = {Variant::fromStdString(text)};
    CoreObject::callMethodByKey(callback, VariantUndefined, keyIndex, 1, args);
}

// The extension of the URL's path with its dot: from the last '.' after the last '/'.
std::string extensionOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // For "/a.b/c.png" the last slash is at 4 and the last dot at 6, giving ".png". For "/a.b/c"
    // the dot at 2 lies before the slash at 4, giving no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    return path.substr(dot);
}

}  // namespace

int32_t startFileDownload(const std::string& url, const std::string& filePath, const std::string& headersJson,
                          CoreObject* callback, bool checkStatus) {
    if (!callback) {
        return -1;
    }
    const Url parsed = Url::fromString(url);
    // A URL without both a scheme and a path is refused before any path work.
    if (!parsed.scheme() || !parsed.path()) {
        callWithText(callback, ScriptKeys::OnError, kNoSuchFile);
        return -1;
    }
    std::string localPath;
    std::string scriptPath;
    if (!filePath.empty()) {
        const FsPath target(filePath);
        // An explicit target must be a user path that is on disk. Otherwise the error text names
        // the path the script gave.
        if (target.kind() != FsPathUser || !isOnDisk(target)) {
            callWithText(callback, ScriptKeys::OnError,
                         "downloadFile:fail permission denied, open \"" + filePath + "\"");
            return -1;
        }
        localPath = target.diskPath();
        scriptPath = filePath;
    } else if (!makeTempFilePath(&localPath, &scriptPath, extensionOf(*parsed.path()))) {
        callWithText(callback, ScriptKeys::OnError, kNoSuchFile);
        return -1;
    }
    Network* network = currentNetwork();
    if (!network) {
        callWithText(callback, ScriptKeys::OnError, kNoSuchFile);
        return -1;
    }
    RequestInfo info;
    info.url = url;
    info.type = GetToFile;
    RequestInfo::setHeadersFromJson(info, headersJson);
    info.savePath = localPath;
    info.gamePath = true;
    return network->request(std::move(info), std::make_unique<DownloadFileListener>(
                                                 callback, std::move(scriptPath), checkStatus));
}

void downloadSubpack(const std::string& url, CoreObject* callback) {
    if (!callback) {
        return;
    }
    const size_t slash = url.rfind('/');
    const std::string name = slash == std::string::npos ? std::string() : url.substr(slash + 1);
    // The name becomes a file in the subpacks root: it may not name that folder or its parent.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) {
        callWithText(callback, ScriptKeys::OnError, kNoSuchFile);
        return;
    }
    FileSystem& files = FileSystem::shared();
    // A name FileSystem already knows is answered with the bare name, before the subpacks root is
    // looked at.
    if (files.exists(name)) {
        callWithText(callback, ScriptKeys::OnSuccess, name);
        return;
    }
    const std::string& root = FileRoots::subpacksRoot();
    const std::string path = root + name;
    // An empty root would make the bare name the save path, so it is refused.
    if (root.empty()) {
        callWithText(callback, ScriptKeys::OnError, kNoSuchFile);
        return;
    }
    // A sub-package already saved under the root is answered with its full path and is not
    // downloaded again.
    if (files.exists(path)) {
        callWithText(callback, ScriptKeys::OnSuccess, path);
        return;
    }
    Network* network = currentNetwork();
    if (!network) {
        callWithText(callback, ScriptKeys::OnError, kNoSuchFile);
        return;
    }
    RequestInfo info;
    info.url = url;
    info.type = GetToFile;
    info.savePath = path;
    info.gamePath = true;
    network->request(std::move(info), std::make_unique<SubpackDownloadListener>(callback));
}

int32_t uploadFile(const std::string& url, const std::string& filePath, const std::string& fieldName,
                   const std::string& headersJson, const std::string& formDataJson, CoreObject* callback) {
    if (!callback) {
        return -1;
    }
    const FsPath path(filePath);
    std::string localPath;
    std::shared_ptr<UniqueFd> opened;
    if (path.kind() == FsPathPackage) {
        // A package file is extracted first and the extracted file is sent. A failed extraction
        // leaves localPath empty, so the upload is refused below.
        if (!staticUnzipFile(path.name(), localPath)) {
            localPath.clear();
        }
    } else if (isOnDisk(path)) {
        // The file the check opens is the one sent: a link swapped in for its path later leads
        // nowhere.
        opened = std::make_shared<UniqueFd>(GameFiles::openRegular(path.diskPath()));
        // localPath is set only when the open succeeds; the opened descriptor goes with the
        // request as uploadFile.
        if (*opened) {
            localPath = path.diskPath();
        }
    }
    // Only a file of the game's own is sent, never one named by a path outside its roots.
    Network* network = currentNetwork();
    if (localPath.empty() || !network) {
        callWithText(callback, ScriptKeys::OnError, kNoSuchFile);
        return -1;
    }
    RequestInfo info;
    info.url = url;
    info.type = Upload;
    info.savePath = localPath;
    info.uploadFile = std::move(opened);
    info.uploadName = fieldName;
    // The form-data text is copied with its terminating NUL, size + 1 bytes.
    info.body.copy(formDataJson.c_str(), formDataJson.size() + 1);
    RequestInfo::setHeadersFromJson(info, headersJson);
    return network->request(std::move(info), std::make_unique<UploadFileListener>(callback));
}

void loadFileWithSrc(const std::string& source, CoreObject* callback, bool extract) {
    if (!callback) {
        return;
    }
    const FsPath path(source);
    if (path.kind() == FsPathPackage && path.exists()) {
        if (!extract) {
            // Without extract, the script gets its own source text back unchanged.
            callWithText(callback, ScriptKeys::OnSuccess, source);
            return;
        }
        std::string extracted;
        if (staticUnzipFile(path.name(), extracted)) {
            callWithText(callback, ScriptKeys::OnSuccess, extracted);
        } else {
            callWithText(callback, ScriptKeys::OnError, kNoSuchFile);
        }
        return;
    }
    if (fsExists(path)) {
        // For an existing file the script receives the disk path, not the source text.
        callWithText(callback, ScriptKeys::OnSuccess, path.diskPath());
        return;
    }
    // Anything else is taken as a URL and downloaded with status checking into a temporary file.
    // The request number is discarded, so failures reach the script only through onError.
    startFileDownload(source, std::string(), std::string(), callback, true);
}

}  // namespace tavix::FsTransfers
