#pragma once

#include "runtime/core/ByteBuffer.h"
#include "runtime/services/fs/FsTask.h"

#include <string>

namespace tavix {

// The fs file tasks. Paths are script path texts; each run resolves them and leaves the first
// error that applies (FsError). Nothing reaches the disk outside the game roots.

class FsAccessTask : public FsTask {
public:
    FsAccessTask(CoreObject* callback, std::string path) : FsTask(callback), m_path(std::move(path)) {}
    void run() override;

private:
    std::string m_path;
};

// Appends to an existing file only.
class FsAppendTask : public FsTask {
public:
    FsAppendTask(CoreObject* callback, std::string path, ByteBuffer data)
        : FsTask(callback), m_path(std::move(path)), m_data(std::move(data)) {}
    void run() override;

private:
    std::string m_path;
    ByteBuffer m_data;
};

// Creates or truncates the file.
class FsWriteTask : public FsTask {
public:
    FsWriteTask(CoreObject* callback, std::string path, ByteBuffer data)
        : FsTask(callback), m_path(std::move(path)), m_data(std::move(data)) {}
    void run() override;

private:
    std::string m_path;
    ByteBuffer m_data;
};

class FsMkdirTask : public FsTask {
public:
    FsMkdirTask(CoreObject* callback, std::string path, bool recursive)
        : FsTask(callback), m_path(std::move(path)), m_recursive(recursive) {}
    void run() override;

private:
    std::string m_path;
    bool m_recursive;
};

class FsRmdirTask : public FsTask {
public:
    FsRmdirTask(CoreObject* callback, std::string path, bool recursive)
        : FsTask(callback), m_path(std::move(path)), m_recursive(recursive) {}
    void run() override;

private:
    std::string m_path;
    bool m_recursive;
};

// "onSuccess"(JSON array of the names).
class FsReadDirTask : public FsTask {
public:
    FsReadDirTask(CoreObject* callback, std::string path) : FsTask(callback), m_path(std::move(path)) {}
    void run() override;
    void deliver() override;

private:
    std::string m_path;
    std::string m_result;
};

// Mode 1: "onSuccess"(ArrayBuffer); else "onSuccess"(the text up to its first NUL), null for no
// bytes.
class FsReadFileTask : public FsTask {
public:
    FsReadFileTask(CoreObject* callback, std::string path, int32_t mode)
        : FsTask(callback), m_path(std::move(path)), m_mode(mode) {}
    void run() override;
    void deliver() override;

private:
    std::string m_path;
    int32_t m_mode;
    ByteBuffer m_data;
};

class FsRenameTask : public FsTask {
public:
    FsRenameTask(CoreObject* callback, std::string oldPath, std::string newPath)
        : FsTask(callback), m_oldPath(std::move(oldPath)), m_newPath(std::move(newPath)) {}
    void run() override;

private:
    std::string m_oldPath;
    std::string m_newPath;
};

// Moves a temporary file to the requested user path, or into the cache root under its own name;
// "onSuccess"(the path it was saved under).
class FsSaveFileTask : public FsTask {
public:
    FsSaveFileTask(CoreObject* callback, std::string tempPath, std::string savedPath)
        : FsTask(callback), m_tempPath(std::move(tempPath)), m_savedPath(std::move(savedPath)) {}
    void run() override;
    void deliver() override;

private:
    std::string m_tempPath;
    std::string m_savedPath;
};

// "onSuccess"(stat object, false), or with recursive on a user directory "onSuccess"(stat list,
// true) for its first level.
class FsStatTask : public FsTask {
public:
    FsStatTask(CoreObject* callback, std::string path, bool recursive)
        : FsTask(callback), m_path(std::move(path)), m_recursive(recursive) {}
    void run() override;
    void deliver() override;

private:
    std::string m_path;
    bool m_recursive;
    bool m_isList = false;
    std::string m_result;
};

class FsUnlinkTask : public FsTask {
public:
    FsUnlinkTask(CoreObject* callback, std::string path) : FsTask(callback), m_path(std::move(path)) {}
    void run() override;

private:
    std::string m_path;
};

// "onSuccess"(JSON list of the files in the cache root).
class FsSavedFileListTask : public FsTask {
public:
    explicit FsSavedFileListTask(CoreObject* callback) : FsTask(callback) {}
    void run() override;
    void deliver() override;

private:
    std::string m_result;
};

class FsRemoveSavedFileTask : public FsTask {
public:
    FsRemoveSavedFileTask(CoreObject* callback, std::string path)
        : FsTask(callback), m_path(std::move(path)) {}
    void run() override;

private:
    std::string m_path;
};

class FsCopyFileTask : public FsTask {
public:
    FsCopyFileTask(CoreObject* callback, std::string srcPath, std::string destPath)
        : FsTask(callback), m_srcPath(std::move(srcPath)), m_destPath(std::move(destPath)) {}
    void run() override;

private:
    std::string m_srcPath;
    std::string m_destPath;
};

// Extracts every file of a zip into a user directory. A zip that cannot be read fails with 8, an
// entry whose name would lead outside the target (".." or an absolute name) fails the whole task
// with 6 before anything is written, and an entry that cannot be read or written fails it (8 or
// 6) after the others were extracted.
class FsUnzipTask : public FsTask {
public:
    FsUnzipTask(CoreObject* callback, std::string zipPath, std::string targetPath)
        : FsTask(callback), m_zipPath(std::move(zipPath)), m_targetPath(std::move(targetPath)) {}
    void run() override;

private:
    std::string m_zipPath;
    std::string m_targetPath;
};

}  // namespace tavix
