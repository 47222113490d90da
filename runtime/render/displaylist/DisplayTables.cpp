/*
 * Holds the process-wide tables that map script ids to native nodes, filters and render buffers.
 * It also keeps the serial counter that tells a reused id from its earlier holder, the custom font
 * map and the frame-callback list. Every accessor goes through tables(), a function-local static
 * whose node table refers to a separate global. Deletes look an id up, check the serial when one
 * is given, and then delete or destroy the object. runFrameCallbacks checks each entry again
 * against id, pointer and serial before calling it.
 */
#include "runtime/render/displaylist/DisplayTables.h"

#include "runtime/core/IdTable.h"
#include "runtime/render/displaylist/DisplayNode.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "runtime/render/displaylist/RenderBuffer.h"

#include <unordered_map>
#include <vector>

namespace tavix {

// Defined before the other tables, so it is still there when they empty it at exit.
IdTable DisplayTables::detail::g_nodes;

namespace {

// The id and serial let a run tell a live node from a deleted one whose address was reused.
struct FrameCallbackEntry {
    DisplayNode* node;
    int32_t id;
    uint64_t serial;
    DisplayTables::FrameCallback callback;
};

struct Tables {
    IdTable& nodes = DisplayTables::detail::g_nodes;
    IdTable filters;
    IdTable renderBuffers;
    // The pre-increment in nextSerial makes the first serial 1, so a serial of 0 in the delete
    // functions can mean no check.
    uint64_t serial = 0;
    std::unordered_map<std::string, std::string> customFonts;
    std::vector<FrameCallbackEntry> frameCallbacks;

    // What no script object released by exit goes now; script owners are gone by then, so their
    // links are not followed.
    ~Tables() { DisplayTables::deleteAll(false); }
};

Tables& tables() {
    static Tables instance;
    return instance;
}

}  // namespace

namespace DisplayTables {

FilterRecord* filter(int32_t id) {
    return static_cast<FilterRecord*>(tables().filters.get(id));
}

RenderBuffer* renderBuffer(int32_t id) {
    return static_cast<RenderBuffer*>(tables().renderBuffers.get(id));
}

int32_t addNode(DisplayNode* node) {
    return tables().nodes.add(node);
}

void removeNode(int32_t id) {
    tables().nodes.remove(id);
}

int32_t addFilter(FilterRecord* filter) {
    return tables().filters.add(filter);
}

void removeFilter(int32_t id) {
    tables().filters.remove(id);
}

int32_t addRenderBuffer(RenderBuffer* buffer) {
    return tables().renderBuffers.add(buffer);
}

void removeRenderBuffer(int32_t id) {
    tables().renderBuffers.remove(id);
}

size_t liveNodeCount() {
    return tables().nodes.live();
}

size_t liveFilterCount() {
    return tables().filters.live();
}

size_t liveRenderBufferCount() {
    return tables().renderBuffers.live();
}

uint64_t nextSerial() {
    return ++tables().serial;
}

void deleteNode(int32_t id, uint64_t serial) {
    DisplayNode* found = node(id);
    // A serial of 0 deletes whatever holds the id. Any other serial must match, so a stale request
    // leaves a newer node with the same id alone.
    if (found && (serial == 0 || found->serial() == serial)) {
        delete found;
    }
}

void deleteFilter(int32_t id, uint64_t serial) {
    FilterRecord* found = filter(id);
    if (found && (serial == 0 || found->serial() == serial)) {
        // Filters are destroyed through their own method rather than deleted here.
        found->destroy();
    }
}

void deleteRenderBuffer(int32_t id, uint64_t serial) {
    RenderBuffer* found = renderBuffer(id);
    if (found && (serial == 0 || found->serial() == serial)) {
        delete found;
    }
}

void deleteAllRenderBuffers() {
    Tables& t = tables();
    for (size_t id = 1; id <= t.renderBuffers.end(); ++id) {
        // Deletes every buffer present, whatever its serial.
        deleteRenderBuffer(static_cast<int>(id));
    }
}

void deleteAll(bool tellOwners) {
    Tables& t = tables();
    // Callbacks are cleared first, so none is left naming a node about to be deleted.
    t.frameCallbacks.clear();
    // Owners are cleared in a pass of their own, so every node is ownerless before the first
    // deletion starts.
    for (size_t id = 1; id <= t.nodes.end(); ++id) {
        auto* found = static_cast<DisplayNode*>(t.nodes.get(static_cast<int>(id)));
        if (found && !tellOwners) {
            found->setOwner(nullptr);
        }
    }
    for (size_t id = 1; id <= t.nodes.end(); ++id) {
        deleteNode(static_cast<int>(id));
    }
    for (size_t id = 1; id <= t.filters.end(); ++id) {
        auto* found = static_cast<FilterRecord*>(t.filters.get(static_cast<int>(id)));
        if (found && !tellOwners) {
            found->setOwner(nullptr);
        }
        deleteFilter(static_cast<int>(id));
    }
    for (size_t id = 1; id <= t.renderBuffers.end(); ++id) {
        auto* found = static_cast<RenderBuffer*>(t.renderBuffers.get(static_cast<int>(id)));
        if (found && !tellOwners) {
            found->setOwner(nullptr);
        }
        deleteRenderBuffer(static_cast<int>(id));
    }
}

void setCustomFont(const std::string& name, const std::string& path) {
    tables().customFonts[name] = path;
}

const std::string* customFont(const std::string& name) {
    auto& fonts = tables().customFonts;
    auto it = fonts.find(name);
    // The pointer stays valid until the entry is erased or the map is cleared; a later
    // setCustomFont with the same name changes the string it points to.
    return it == fonts.end() ? nullptr : &it->second;
}

void clearCustomFonts() {
    tables().customFonts.clear();
}

void addFrameCallback(DisplayNode& node, FrameCallback callback) {
    // No check is made for an existing entry. A node added twice has two entries, and
    // removeFrameCallback takes out only the first.
    tables().frameCallbacks.push_back({&node, node.id(), node.serial(), std::move(callback)});
}

void removeFrameCallback(DisplayNode& node) {
    auto& list = tables().frameCallbacks;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->node == &node) {
            list.erase(it);
            return;
        }
    }
}

bool hasFrameCallback(const DisplayNode& node) {
    for (const FrameCallbackEntry& entry : tables().frameCallbacks) {
        if (entry.node == &node) {
            return true;
        }
    }
    return false;
}

size_t frameCallbackCount() {
    return tables().frameCallbacks.size();
}

void runFrameCallbacks(float elapsedMs) {
    // A callback may delete nodes or change the list (a particle system's "oncomplete" runs
    // script): each entry of the snapshot is looked up again before it runs.
    const std::vector<FrameCallbackEntry> snapshot = tables().frameCallbacks;
    for (const FrameCallbackEntry& entry : snapshot) {
        DisplayNode* current = node(entry.id);
        // Pointer, id and serial must all match, so a callback whose node was deleted, or replaced
        // by a new node at the same id, is skipped. Callbacks added during the run wait for the
        // next run.
        if (current == entry.node && current->serial() == entry.serial) {
            entry.callback(*current, elapsedMs);
        }
    }
}

}  // namespace DisplayTables

}  // namespace tavix
