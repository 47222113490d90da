// The fs tasks that only look: access, readFile, readDir, stat and the saved-file list.
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/fs/FsDisk.h"
#include "runtime/services/fs/FsResultText.h"
#include "runtime/services/fs/FsTasks.h"

#include <cstring>

namespace tavix {

// The error is set only when neither check finds the path, so a file and a directory both count as
// present. The base deliver then reports onSuccess() or onError(1).
void FsAccessTask::run() {
    const FsPath path(m_path);
    if (!fsExists(path) && !fsIsDirectory(path)) {
        setError(FsNoSuchFileOrDirectory);
    }
}

void FsReadFileTask::run() {
    const FsPath path(m_path);
    if (!fsExists(path)) {
        setError(FsNoSuchFileOrDirectory);
        return;
    }
    // readAll gets the flag m_mode == 1. deliver tests the same mode later to choose between an
    // ArrayBuffer and a string.
    m_data = path.readAll(m_mode == 1);
}

void FsReadFileTask::deliver() {
    if (error() != FsOk) {
        fail();
        return;
    }
    Variant result;
    if (m_mode == 1) {
        result = Variant::fromBuffer(VariantArrayBuffer, m_data.data(), static_cast<uint32_t>(m_data.size()));
    } else if (m_data.data() && m_data.size() > 0) {
        const auto* text = reinterpret_cast<const char*>(m_data.data());
        // strnlen stops at the first NUL or at the buffer's end. So the 5 bytes "ab\0cd" give the
        // string "ab", and bytes without any NUL are never read past their size.
        result = Variant::fromString(text, strnlen(text, m_data.size()));
    } else {
        // A successful read of zero bytes reaches here and delivers null in text mode.
        result = Variant::null();
    }
    succeed(1, &result);
}

void FsReadDirTask::run() {
    const FsPath path(m_path);
    if (!fsIsDirectory(path)) {
        // The directory check comes first: a path that exists but is not a directory gives 3, and
        // one that is neither gives 1.
        setError(fsExists(path) ? FsNotADirectory : FsNoSuchFileOrDirectory);
        return;
    }
    // A directory is listed only when its path kind is FsPathUser. Any other kind gets 6 even
    // though it is a directory.
    if (path.kind() != FsPathUser) {
        setError(FsPermissionDenied);
        return;
    }
    DirectoryListing listing = listDirectory(path.diskPath());
    if (listing.error != FsOk) {
        setError(listing.error);
        return;
    }
    m_result = directoryListText(listing.names);
}

void FsReadDirTask::deliver() {
    if (error() != FsOk) {
        fail();
        return;
    }
    Variant result = Variant::fromStdString(m_result);
    succeed(1, &result);
}

void FsStatTask::run() {
    const FsPath path(m_path);
    // Only a user path is listed recursively. A recursive request on any other kind falls through
    // to the single stat below, and m_isList stays false.
    if (m_recursive && path.kind() == FsPathUser) {
        DirectoryListing listing = isOnDisk(path) ? listDirectory(path.diskPath()) : DirectoryListing{};
        // An off-disk path never reaches listDirectory. Both that case and a listing error are
        // reported as 1, not as the listing's own error.
        if (!isOnDisk(path) || listing.error != FsOk) {
            setError(FsNoSuchFileOrDirectory);
            return;
        }
        m_isList = true;
        std::vector<std::pair<std::string, std::string>> entries;
        for (const std::string& name : listing.names) {
            // An entry whose stat fails is left out of the list, not reported as an error.
            if (auto stat = statDirectoryEntry(path.diskPath(), name)) {
                entries.emplace_back(name, statObjectText(*stat));
            }
        }
        // The directory's own stat goes last under the name "/".
        if (auto own = fsStat(path)) {
            entries.emplace_back("/", statObjectText(*own));
        }
        m_result = statListText(entries);
        return;
    }
    auto stat = fsStat(path);
    if (!stat) {
        setError(FsNoSuchFileOrDirectory);
        return;
    }
    m_result = statObjectText(*stat);
}

void FsStatTask::deliver() {
    if (error() != FsOk) {
        fail();
        return;
    }
    Variant results[] = {Variant::fromStdString(m_result), Variant::fromBool(m_isList)};
    succeed(2, results);
}

void FsSavedFileListTask::run() {
    const std::string& root = FileRoots::cacheRoot();
    DirectoryListing listing = listDirectory(root);
    if (listing.error != FsOk) {
        setError(listing.error);
        return;
    }
    std::vector<SavedFile> files;
    for (const std::string& name : listing.names) {
        if (auto stat = statDirectoryEntry(root, name)) {
            // Each path is the scheme plus "cache/" plus the entry name, and createTime carries
            // the entry's lastAccessedTime.
            files.push_back(
                {std::string(FileRoots::kScheme) + "cache/" + name, stat->size, stat->lastAccessedTime});
        }
    }
    m_result = savedFileListText(files);
}

void FsSavedFileListTask::deliver() {
    // Success always yields at least "[]". So empty text means run stopped at the listing error,
    // which fail() passes on.
    if (m_result.empty()) {
        fail();
        return;
    }
    Variant result = Variant::fromStdString(m_result);
    succeed(1, &result);
}

}  // namespace tavix
