/*
 * Builds the script object fs. Each function reads its arguments from the native call and either
 * starts an fs file task through runFsTask or hands a transfer to FsTransfers. File tasks find
 * their callback object and async flag at argument indexes fixed per function; without a callback
 * object nothing starts and the call returns undefined. createFsObject puts the function table on
 * a plain object stored as "fs" on the target, and installFsObject registers createFsObject with
 * the script class publisher.
 */
#include "runtime/services/fs/FsScriptObject.h"

#include "runtime/core/JsConvert.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/core/ScriptClassList.h"
#include "runtime/core/TavixNativeCall.h"
#include "runtime/core/TypedArrayArgs.h"
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/fs/FsDisk.h"
#include "runtime/services/fs/FsTasks.h"
#include "runtime/services/fs/FsTransfers.h"

#include <memory>

namespace tavix {

namespace {

// --- file tasks

// Where a task function finds its callback and its async flag; -1: always on the workers.
struct TaskArguments {
    // Argument index of the script's callback object.
    size_t callback;
    // Argument index of the async flag, or -1 when the function has none.
    int async;
};

template <class Task, class... Fields>
JSValueRef startTask(const TavixNativeCall& call, TaskArguments where, Fields&&... fields) {
    ObjectRef<CoreObject> callback = call.object(where.callback);
    if (callback) {
        // With -1 the flag is not read and the task always goes to the workers. Otherwise a false
        // flag makes runFsTask run and deliver the task before this call returns.
        const bool async = where.async < 0 || call.boolean(static_cast<size_t>(where.async));
        // The extra fields follow the callback into the task's constructor, so their order must
        // match it. For example, readFile passes the path and then the mode.
        runFsTask(std::make_unique<Task>(callback.get(), std::forward<Fields>(fields)...), async);
    }
    return call.undefinedResult();
}

ByteBuffer textBytes(const TavixNativeCall& call, size_t index) {
    const std::string text = call.text(index);
    ByteBuffer bytes;
    // Only the text's own bytes are taken, with no terminating NUL, so a write stores exactly the
    // text.
    bytes.copy(text.data(), text.size());
    return bytes;
}

ByteBuffer binaryBytes(const TavixNativeCall& call, size_t index) {
    TypedArrayArg data(call.arg(index));
    ByteBuffer bytes;
    // The length comes from the argument's byteLength, not from any terminator, so binary data
    // containing zero bytes is taken whole.
    bytes.copy(data.data(), data.byteLength());
    return bytes;
}

JSValueRef access(const TavixNativeCall& call) {
    return startTask<FsAccessTask>(call, {1, 2}, call.text(0));
}

JSValueRef appendFileString(const TavixNativeCall& call) {
    return startTask<FsAppendTask>(call, {2, 3}, call.text(0), textBytes(call, 1));
}

JSValueRef appendFileBin(const TavixNativeCall& call) {
    return startTask<FsAppendTask>(call, {2, 3}, call.text(0), binaryBytes(call, 1));
}

JSValueRef writeFileString(const TavixNativeCall& call) {
    return startTask<FsWriteTask>(call, {2, 3}, call.text(0), textBytes(call, 1));
}

JSValueRef writeFileBin(const TavixNativeCall& call) {
    return startTask<FsWriteTask>(call, {2, 3}, call.text(0), binaryBytes(call, 1));
}

JSValueRef readFile(const TavixNativeCall& call) {
    // Here the mode is argument 2 and the async flag is argument 3, so the callback sits at index
    // 1, between the path and the mode.
    return startTask<FsReadFileTask>(call, {1, 3}, call.text(0), call.int32(2));
}

JSValueRef renameFile(const TavixNativeCall& call) {
    return startTask<FsRenameTask>(call, {2, 3}, call.text(0), call.text(1));
}

JSValueRef saveFile(const TavixNativeCall& call) {
    return startTask<FsSaveFileTask>(call, {2, 3}, call.text(0), call.text(1));
}

JSValueRef statFile(const TavixNativeCall& call) {
    // Argument 1 is the recursive flag that decides whether FsStatTask delivers one stat object or
    // a stat list.
    return startTask<FsStatTask>(call, {2, 3}, call.text(0), call.boolean(1));
}

JSValueRef unlink(const TavixNativeCall& call) {
    return startTask<FsUnlinkTask>(call, {1, 2}, call.text(0));
}

JSValueRef mkdir(const TavixNativeCall& call) {
    return startTask<FsMkdirTask>(call, {2, 3}, call.text(0), call.boolean(1));
}

JSValueRef rmdir(const TavixNativeCall& call) {
    return startTask<FsRmdirTask>(call, {2, 3}, call.text(0), call.boolean(1));
}

JSValueRef readDir(const TavixNativeCall& call) {
    return startTask<FsReadDirTask>(call, {1, 2}, call.text(0));
}

JSValueRef getSavedFileList(const TavixNativeCall& call) {
    // The saved-file list, saved-file removal and unzip have no async argument; the -1 sends them
    // to the workers every time.
    return startTask<FsSavedFileListTask>(call, {0, -1});
}

JSValueRef removeSavedFile(const TavixNativeCall& call) {
    return startTask<FsRemoveSavedFileTask>(call, {1, -1}, call.text(0));
}

JSValueRef unzipFile(const TavixNativeCall& call) {
    return startTask<FsUnzipTask>(call, {2, -1}, call.text(0), call.text(1));
}

JSValueRef copyFile(const TavixNativeCall& call) {
    return startTask<FsCopyFileTask>(call, {2, 3}, call.text(0), call.text(1));
}

// --- transfers

JSValueRef downloadFile(const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(3);
    // Returns Network's request number, or -1 when startFileDownload refuses. checkStatus is
    // false, so headers, progress and abort reach the script.
    return call.numberResult(
        FsTransfers::startFileDownload(call.text(0), call.text(1), call.text(2), callback.get(), false));
}

JSValueRef downloadSubpack(const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(1);
    // A sub-package download returns nothing to the script; every result comes through the
    // callback.
    FsTransfers::downloadSubpack(call.text(0), callback.get());
    return call.undefinedResult();
}

JSValueRef uploadFile(const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(5);
    return call.numberResult(FsTransfers::uploadFile(call.text(0), call.text(1), call.text(2), call.text(3),
                                                     call.text(4), callback.get()));
}

JSValueRef loadFileWithSrc(const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(1);
    FsTransfers::loadFileWithSrc(call.text(0), callback.get(), call.boolean(2));
    return call.undefinedResult();
}

// Only paths under the game roots have a disk path here.
JSValueRef toDiskPath(const TavixNativeCall& call) {
    const std::string text = call.text(0);
    const FsPath path(text);
    // Package paths and paths that are on disk both count. Anything else returns an empty string
    // rather than a disk path.
    const bool known = path.kind() == FsPathPackage || isOnDisk(path);
    return call.textResult(known ? tavix::toDiskPath(text) : std::string());
}

template <TavixNativeFunction Function>
constexpr JSObjectCallAsFunctionCallback bind = tavixNativeCallback<Function>;

constexpr ScriptFunctionEntry kFunctions[] = {
    {"access", bind<access>},
    {"appendFileString", bind<appendFileString>},
    {"appendFileBin", bind<appendFileBin>},
    {"writeFileString", bind<writeFileString>},
    {"writeFileBin", bind<writeFileBin>},
    {"readFile", bind<readFile>},
    {"renameFile", bind<renameFile>},
    {"saveFile", bind<saveFile>},
    {"statFile", bind<statFile>},
    {"unlink", bind<unlink>},
    {"mkdir", bind<mkdir>},
    {"rmdir", bind<rmdir>},
    {"readDir", bind<readDir>},
    {"getSavedFileList", bind<getSavedFileList>},
    {"removeSavedFile", bind<removeSavedFile>},
    {"unzipFile", bind<unzipFile>},
    {"copyFile", bind<copyFile>},
    {"downloadFile", bind<downloadFile>},
    {"downloadSubpack", bind<downloadSubpack>},
    {"uploadFile", bind<uploadFile>},
    {"loadFileWithSrc", bind<loadFileWithSrc>},
    {"toDiskPath", bind<toDiskPath>},
};
// The table size is checked when compiling, so adding or removing an entry without updating the
// count fails the build.
static_assert(std::size(kFunctions) == 22);

}  // namespace

void createFsObject(JSContextRef context, JSObjectRef target) {
    JSObjectRef fs = makePlainObject(context);
    defineFunctions(context, fs, kFunctions);
    // The new object is stored on the target under the property name "fs".
    setNamedProperty(context, target, "fs", fs);
}

void installFsObject() {
    setScriptClassPublisher("fs", createFsObject);
}

}  // namespace tavix
