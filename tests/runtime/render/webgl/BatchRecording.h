#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/core/ScriptBufferReader.h"
#include "runtime/core/WrapperRegistry.h"
#include "runtime/render/webgl/GLBatch.h"
#include "tests/runtime/render/webgl/AdapterHost.h"
#include "tests/support/Mutations.h"

namespace tavix::webgltest {

// Put before a game given to AdapterHost (batched): every command buffer the adapter hands to its
// GLBatch is kept in `recordedBuffers` (its words, comma-separated) and the GLBatch in
// `recordingBatch`, so that a test can run real buffers again, or damaged copies of them.
inline const char* kRecordBatch = R"(
var recordedBuffers = [], recordingBatch = null;
(function () {
    var proto = Object.getPrototypeOf(new tavix_native.GLBatch());
    var flush = proto.nativeFlushCmd;
    proto.nativeFlushCmd = function (bytes, words) {
        recordingBatch = this;
        recordedBuffers.push(Array.prototype.join.call(new Uint32Array(bytes, 0, words), ","));
        return flush.call(this, bytes, words);
    };
})();
)";

// The buffers kRecordBatch kept, as little-endian bytes, each a seed named `prefix` and its number.
inline std::vector<test::Seed> recordedBatchBuffers(AdapterHost& host, const std::string& prefix) {
    std::vector<test::Seed> buffers;
    const int count = static_cast<int>(host.number("recordedBuffers.length"));
    for (int i = 0; i < count; ++i) {
        std::stringstream words(host.text("recordedBuffers[" + std::to_string(i) + "]"));
        test::Bytes bytes;
        for (std::string word; std::getline(words, word, ',');) {
            const auto value = static_cast<uint32_t>(std::stoul(word));
            const size_t at = bytes.size();
            bytes.resize(at + 4);
            std::memcpy(bytes.data() + at, &value, 4);
        }
        buffers.push_back({prefix + std::to_string(i), std::move(bytes)});
    }
    return buffers;
}

// The GLBatch the adapter flushed its buffers to; null before the first flush.
inline GLBatch* recordingBatch(AdapterHost& host) {
    ScriptEngine* engine = host.host->context()->scriptEngine();
    JSObjectRef object = JSValueToObject(engine->globalContext(),
                                         engine->evaluateScript("recordingBatch", "test").raw(), nullptr);
    return object ? dynamic_cast<GLBatch*>(wrappedObject(object)) : nullptr;
}

// Runs `bytes` as a command buffer from a heap block of exactly their length, so that the
// sanitizer build reports any read past them; the word count covers a last partial word too.
inline void flushExactly(GLBatch& batch, const test::Bytes& bytes) {
    auto block = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.get());
    batch.flushCommands(ScriptBufferReader(bytes.empty() ? nullptr : block.get(), bytes.size()),
                        static_cast<int64_t>((bytes.size() + 3) / 4));
}

}  // namespace tavix::webgltest
