#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/ByteBuffer.h"
#include "runtime/core/CoreObject.h"
#include "runtime/core/ScriptRef.h"

namespace tavix {

// One `readResource` call: reads a URL's local file (on a worker when asynchronous) and hands the
// bytes or text to the callback's "onSuccess", or "" to its "onError" when there is no file or
// it holds more than `maxSize` bytes (a download may be far larger than what fits in memory).
class ResourceReadTask {
public:
    // Mode 1 reads bytes for an ArrayBuffer; any other mode reads text converted from `charset`.
    ResourceReadTask(CoreObject* callback, std::string path, std::int32_t mode, std::string charset,
                     std::uint64_t maxSize);

    // Touches only this task and FileSystem's thread-safe reads, so it may run on a worker.
    void read();
    // Main thread; then drops the callback.
    void deliver();

private:
    ScriptRef<CoreObject> m_callback;
    std::string m_path;
    std::int32_t m_mode;
    std::string m_charset;
    std::uint64_t m_maxSize;
    bool m_found = false;
    ByteBuffer m_data;
};

}  // namespace tavix
