/*
 * Extracts a zip archive into an existing user directory on disk. run checks that the zip exists
 * and that the target is a user-kind directory that maps onto disk, then reads the whole archive
 * into memory. It refuses the whole extraction if any entry name could escape the target, and that
 * check happens before anything is written. Entries are then written one at a time. A failing
 * entry records the first error, and the loop still goes on to the remaining entries.
 */
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/GameFiles.h"
#include "runtime/services/files/ZipArchive.h"
#include "runtime/services/fs/FsDisk.h"
#include "runtime/services/fs/FsTasks.h"

#include <string_view>

namespace tavix {

namespace {

// A name that stays below the folder it is extracted into: relative, without ".." segments.
bool staysInsideTarget(std::string_view name) {
    // An empty name, or an absolute one such as "/x", is refused outright.
    if (name.empty() || name.front() == '/') {
        return false;
    }
    size_t start = 0;
    // The loop runs while start <= size, so the segment after the last slash is checked too. For
    // "a/../b" the segments are "a" and then "..", which gives false. For "a/b/" the segments are
    // "a", "b" and an empty tail; start then becomes 5 and the loop ends with true.
    while (start <= name.size()) {
        // A missing slash (npos) is clamped to the size, so the last segment runs to the end of
        // the name.
        const size_t slash = std::min(name.find('/', start), name.size());
        if (name.substr(start, slash - start) == "..") {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

}  // namespace

void FsUnzipTask::run() {
    const FsPath zip(m_zipPath);
    if (!fsExists(zip)) {
        setError(FsNoSuchFileOrDirectory);
        return;
    }
    std::string targetText = m_targetPath;
    // A trailing slash is appended when it is absent, so "dir" and "dir/" name the same target.
    if (targetText.empty() || targetText.back() != '/') {
        targetText += '/';
    }
    const FsPath target(targetText);
    // Only a user path that maps onto disk can receive files. Other kinds are denied even when the
    // folder exists.
    if (target.kind() != FsPathUser || !isOnDisk(target)) {
        setError(FsPermissionDenied);
        return;
    }
    if (!fsIsDirectory(target)) {
        setError(FsNoSuchFileOrDirectory);
        return;
    }
    const ByteBuffer bytes = zip.readAll(true);
    ZipArchive archive;
    // An empty read is treated like an archive that cannot be opened.
    if (bytes.size() == 0 || !archive.openMemory(bytes.data(), bytes.size())) {
        setError(FsOperationNotPermitted);
        return;
    }
    const std::vector<std::string> names = archive.entryNames();
    // Every name is checked before the first write, so one bad entry leaves the target untouched.
    for (const std::string& name : names) {
        if (!staysInsideTarget(name)) {
            setError(FsPermissionDenied);
            return;
        }
    }
    std::string directory = target.diskPath();
    if (directory.back() != '/') {
        directory += '/';
    }
    for (const std::string& name : names) {
        std::optional<ByteBuffer> entry = archive.readEntry(name);
        if (!entry) {
            // Only the first error is kept. Later entries are still extracted, but the task
            // reports the failure.
            if (error() == FsOk) {
                setError(FsOperationNotPermitted);
            }
            continue;
        }
        const std::string out = directory + name;
        // Missing folders for nested names such as "a/b/c.txt" are made before the entry is
        // written.
        if (!makeParentDirectory(out) || !GameFiles::write(out, entry->data(), entry->size())) {
            if (error() == FsOk) {
                setError(FsPermissionDenied);
            }
        }
    }
}

}  // namespace tavix
