#pragma once

#include <cstdint>

namespace tavix {

// The code an fs file task passes to "onError" (the mini-game adapter turns it into its text).
enum FsError : int32_t {
    FsOk = 0,
    FsNoSuchFileOrDirectory = 1,
    FsFileNotExist = 2,
    FsNotADirectory = 3,
    FsDirectoryNotEmpty = 4,
    FsIllegalOperationOnDirectory = 5,
    FsPermissionDenied = 6,
    FsFileAlreadyExists = 7,
    FsOperationNotPermitted = 8,
};

}  // namespace tavix
