// The fs tasks that change files: append, write, mkdir, rmdir, rename, save, unlink, remove a
// saved file and copy.
#include "runtime/core/PlatformFiles.h"
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/GameFiles.h"
#include "runtime/services/fs/FsDisk.h"
#include "runtime/services/fs/FsTasks.h"

namespace tavix {

namespace {

// True for a path a task may create or change: it must be user-kind and map onto disk. Other kinds
// may still be readable.
bool isUserOnDisk(const FsPath& path) {
    return path.kind() == FsPathUser && isOnDisk(path);
}

}  // namespace

void FsAppendTask::run() {
    const FsPath path(m_path);
    // fsExists is false for a directory (see FsUnlinkTask), so the directory case is tested first
    // to give it its own error.
    if (fsIsDirectory(path)) {
        setError(FsIllegalOperationOnDirectory);
    } else if (!fsExists(path)) {
        setError(FsNoSuchFileOrDirectory);
    } else if (!isOnDisk(path) || !GameFiles::append(path.diskPath(), m_data.data(), m_data.size())) {
        setError(FsPermissionDenied);
    }
}

void FsWriteTask::run() {
    const FsPath path(m_path);
    // Creates or replaces the file. There is no kind check here, only the on-disk mapping.
    if (!isOnDisk(path) || !GameFiles::write(path.diskPath(), m_data.data(), m_data.size())) {
        setError(FsPermissionDenied);
    }
}

void FsMkdirTask::run() {
    const FsPath path(m_path);
    const std::string& disk = path.diskPath();
    if (!isUserOnDisk(path)) {
        setError(FsPermissionDenied);
    } else if (!m_recursive && !GameFiles::isDirectory(parentDirectory(disk))) {
        setError(FsNoSuchFileOrDirectory);
    } else if (GameFiles::status(disk)) {
        setError(FsFileAlreadyExists);
    } else if (!GameFiles::makeDirectories(disk)) {
        setError(FsPermissionDenied);
    }
}

void FsRmdirTask::run() {
    const FsPath path(m_path);
    // Checked before the kind, so a missing directory of any kind reports no such file.
    if (!fsIsDirectory(path)) {
        setError(FsNoSuchFileOrDirectory);
    } else if (path.kind() != FsPathUser) {
        setError(FsPermissionDenied);
    } else if (isRootDirectory(path)) {
        // Without its root every later user path would fail.
        setError(FsOperationNotPermitted);
    } else if (!GameFiles::remove(path.diskPath(), m_recursive)) {
        // Every failure of remove is reported as FsDirectoryNotEmpty, whatever its cause.
        setError(FsDirectoryNotEmpty);
    }
}

void FsRenameTask::run() {
    const FsPath from(m_oldPath);
    const FsPath to(m_newPath);
    // The source may be a file or a directory, because fsExists alone is false for directories.
    if (!fsExists(from) && !fsIsDirectory(from)) {
        setError(FsNoSuchFileOrDirectory);
    } else if (!isUserOnDisk(to)) {
        setError(FsPermissionDenied);
    } else if (isRootDirectory(from)) {
        setError(FsOperationNotPermitted);
    } else if (!isOnDisk(from) || !GameFiles::rename(from.diskPath(), to.diskPath())) {
        setError(FsPermissionDenied);
    }
}

void FsSaveFileTask::run() {
    const FsPath temp(m_tempPath);
    // Only a file in the tmp root can be saved. A user target takes it by rename, and anything
    // else goes to the cache root.
    if (!fsExists(temp)) {
        setError(FsFileNotExist);
        return;
    }
    if (temp.kind() != FsPathTmp) {
        setError(FsPermissionDenied);
        return;
    }
    if (!m_savedPath.empty()) {
        const FsPath requested(m_savedPath);
        if (isUserOnDisk(requested)) {
            if (!GameFiles::rename(temp.diskPath(), requested.diskPath())) {
                setError(FsPermissionDenied);
            }
            return;
        }
        if (requested.kind() != FsPathCache) {
            setError(FsPermissionDenied);
            return;
        }
    }
    // Into the cache root under the temporary file's own name; a requested cache name is not used.
    const std::string relative = temp.diskPath().substr(FileRoots::tmpRoot().size());
    // m_savedPath is overwritten with the final script path, which deliver hands back.
    m_savedPath = std::string(FileRoots::kScheme) + "cache/" + relative;
    const FsPath saved(m_savedPath);
    if (!isOnDisk(saved) || !GameFiles::rename(temp.diskPath(), saved.diskPath())) {
        setError(FsNoSuchFileOrDirectory);
    }
}

void FsSaveFileTask::deliver() {
    if (error() != FsOk) {
        fail();
        return;
    }
    // On success the callback gets a single argument: the saved path.
    Variant result = Variant::fromStdString(m_savedPath);
    succeed(1, &result);
}

void FsUnlinkTask::run() {
    const FsPath path(m_path);
    if (!fsExists(path)) {
        // A directory gets FsOperationNotPermitted, because unlink removes only files.
        setError(fsIsDirectory(path) ? FsOperationNotPermitted : FsNoSuchFileOrDirectory);
    } else if (path.kind() == FsPathPackage || !GameFiles::remove(path.diskPath(), false)) {
        setError(FsPermissionDenied);
    }
}

void FsRemoveSavedFileTask::run() {
    const FsPath path(m_path);
    // Only an existing cache-kind file is removed. Every failure reads as FsFileNotExist.
    if (path.kind() != FsPathCache || !fsExists(path) || !GameFiles::remove(path.diskPath(), false)) {
        setError(FsFileNotExist);
    }
}

void FsCopyFileTask::run() {
    const FsPath source(m_srcPath);
    const FsPath destination(m_destPath);
    if (!fsExists(source)) {
        setError(FsNoSuchFileOrDirectory);
        return;
    }
    if (!isUserOnDisk(destination)) {
        setError(FsPermissionDenied);
        return;
    }
    // The destination's parent must already exist; copy makes no folders.
    if (!GameFiles::isDirectory(parentDirectory(destination.diskPath()))) {
        setError(FsNoSuchFileOrDirectory);
        return;
    }
    // The whole source, of any kind, is read into memory and written in one call.
    const ByteBuffer bytes = source.readAll(true);
    if (!GameFiles::write(destination.diskPath(), bytes.data(), bytes.size())) {
        setError(FsPermissionDenied);
    }
}

}  // namespace tavix
