// DisplayList::execute: the walk over one command buffer.
#include "runtime/core/Log.h"
#include "runtime/core/ScriptBufferReader.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayListCommands.h"
#include "runtime/render/displaylist/DisplayTables.h"

namespace tavix {

namespace {

// Word 1 holds the words in use, the two header words included.
constexpr size_t kUsedWordsIndex = 1;
constexpr size_t kFirstCommand = 2;

// Commands ahead whose node is fetched early: a frame of setters runs two commands per node,
// and each node's first touch would otherwise wait on memory.
constexpr int kPrefetchCommands = 6;

// Asks for the node named by the command `kPrefetchCommands` fixed-length commands after the
// one at `start` (a look-up that names no node asks for nothing).
void prefetchAhead(const CommandTable& table, const ScriptBufferReader& buffer, size_t start, size_t end) {
    size_t at = start;
    for (int step = 0; step < kPrefetchCommands; ++step) {
        const CommandTable::Row* row = at < end ? table.find(buffer.at<int32_t>(at)) : nullptr;
        if (!row || row->words <= 0) {
            return;
        }
        at += static_cast<size_t>(row->words);
    }
    if (at + 1 < end) {
        if (const DisplayNode* node = DisplayTables::node(buffer.at<int32_t>(at + 1))) {
            // Its first 128 bytes, wherever the cache lines fall.
            const auto* bytes = reinterpret_cast<const char*>(node);
            __builtin_prefetch(bytes);
            __builtin_prefetch(bytes + 64);
            __builtin_prefetch(bytes + 127);
        }
    }
}

}  // namespace

bool CommandContext::readFloats(int32_t count) {
    if (count < 0 || !in.fits(static_cast<size_t>(count))) {
        in.fail();
        return false;
    }
    floats.resize(static_cast<size_t>(count));
    return in.floats(floats.size(), floats.data());
}

CommandTable::CommandTable() {
    addNodeCommands(*this);
    addContentCommands(*this);
    addResourceCommands(*this);
}

const CommandTable& CommandTable::shared() {
    static const CommandTable table;
    return table;
}

void DisplayList::execute(const ScriptBufferReader& buffer) {
    static std::vector<float> floats;
    static std::vector<double> doubles;
    const CommandTable& table = CommandTable::shared();
    CommandReader in(buffer, kFirstCommand, buffer.at<uint32_t>(kUsedWordsIndex));
    while (in.position() < in.end()) {
        const size_t start = in.position();
        const int32_t id = in.int32();
        const CommandTable::Row* row = table.find(id);
        prefetchAhead(table, buffer, start, in.end());
        if (!row) {
            logMessage(LogError, "undefined cmd id: %d \n", id);
            return;
        }
        if (row->words > 0 && !in.fits(static_cast<size_t>(row->words) - 1)) {
            in.fail();
        } else {
            CommandContext context{*this, in, id, floats, doubles};
            row->run(context);
        }
        if (in.failed()) {
            logMessage(LogError, "DisplayList::execute: command %d at word %zu does not fit the buffer", id,
                       start);
            return;
        }
        if (row->words > 0) {
            in.seek(start + static_cast<size_t>(row->words));
        }
    }
}

}  // namespace tavix
