#pragma once

#include "runtime/core/IdTable.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tavix {

class DisplayNode;
class FilterRecord;
class RenderBuffer;

// The process-wide tables of the display list: nodes, filters and render buffers by their 1-based
// ids, the custom fonts of text nodes and the per-frame callback list. Main thread only. Whatever
// is left in them at exit is deleted then.
namespace DisplayTables {

namespace detail {
// Out in the open so the interpreter's look-ups inline.
extern IdTable g_nodes;
}  // namespace detail

// The live object of an id, or null.
inline DisplayNode* node(int32_t id) {
    return static_cast<DisplayNode*>(detail::g_nodes.get(id));
}
FilterRecord* filter(int32_t id);
RenderBuffer* renderBuffer(int32_t id);

// Entered by the constructors, left by the destructors.
int32_t addNode(DisplayNode* node);
void removeNode(int32_t id);
int32_t addFilter(FilterRecord* filter);
void removeFilter(int32_t id);
int32_t addRenderBuffer(RenderBuffer* buffer);
void removeRenderBuffer(int32_t id);
size_t liveNodeCount();
size_t liveFilterCount();
size_t liveRenderBufferCount();

// A number no other object gets, so a queued release can tell its object from a later one that
// took over the same id.
uint64_t nextSerial();

// Deletion by id; ids that are not live, or whose object is not the one with `serial` (when
// given), do nothing.
void deleteNode(int32_t id, uint64_t serial = 0);
void deleteFilter(int32_t id, uint64_t serial = 0);
void deleteRenderBuffer(int32_t id, uint64_t serial = 0);

// Deletes every render buffer (their renderer's GL context is going); owners are told.
void deleteAllRenderBuffers();

// Deletes every node, filter and render buffer; their script owners are told unless
// `tellOwners` is false (at exit, when they are gone).
void deleteAll(bool tellOwners = true);

// Font family name -> font file, for text nodes.
void setCustomFont(const std::string& name, const std::string& path);
const std::string* customFont(const std::string& name);
void clearCustomFonts();

// Nodes updated every frame (running particle systems), in registration order.
using FrameCallback = std::function<void(DisplayNode& node, float elapsedMs)>;
void addFrameCallback(DisplayNode& node, FrameCallback callback);
// Erases the first entry of the node; the others keep their order.
void removeFrameCallback(DisplayNode& node);
bool hasFrameCallback(const DisplayNode& node);
size_t frameCallbackCount();
// Runs every entry with the time; entries added or removed meanwhile take effect next time.
void runFrameCallbacks(float elapsedMs);

}  // namespace DisplayTables

}  // namespace tavix
