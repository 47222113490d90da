/*
 * Manages a display list's bitmap data table and the process-wide pointer to the current list.
 * Each entry gets its id from the table and records the ids of the nodes using it. On release, an
 * entry marks those nodes changed before it is freed.
 */
#include "runtime/render/displaylist/DisplayList.h"

#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/GraphicsNode.h"
#include "runtime/render/displaylist/SpriteNode.h"

namespace tavix {

namespace {

DisplayList* g_current = nullptr;

}  // namespace

DisplayList::DisplayList() : m_releaseQueue(*this) {}

DisplayList::~DisplayList() {
    m_releaseQueue.flush();
    // Ids start at 1; releaseBitmapData returns early for ids with no entry, so gaps in the table
    // are passed over.
    for (size_t id = 1; id <= m_bitmapData.end(); ++id) {
        releaseBitmapData(static_cast<int32_t>(id));
    }
    // The pointer is cleared only while it still names this list.
    if (g_current == this) {
        g_current = nullptr;
    }
}

DisplayList* DisplayList::current() {
    return g_current;
}

void DisplayList::setCurrent(DisplayList* list) {
    g_current = list;
}

ObjectRef<BitmapDataHolder> DisplayList::newBitmapData() {
    auto* entry = new BitmapDataEntry();
    entry->setId(m_bitmapData.add(entry));
    return ObjectRef<BitmapDataHolder>(entry->holder());
}

void DisplayList::releaseBitmapData(int32_t id) {
    BitmapDataEntry* entry = bitmapData(id);
    if (!entry) {
        return;
    }
    for (int32_t userId : entry->userIds()) {
        // A user id that no longer names a live node is skipped.
        if (DisplayNode* node = DisplayTables::node(userId)) {
            node->markDirty(true);
        }
    }
    m_bitmapData.remove(id);
    delete entry;
}

void DisplayList::addBitmapDataUser(int32_t nodeId, int32_t dataId) {
    if (BitmapDataEntry* entry = bitmapData(dataId)) {
        entry->addUser(nodeId);
    }
}

void DisplayList::removeBitmapDataUser(int32_t nodeId, int32_t dataId) {
    if (BitmapDataEntry* entry = bitmapData(dataId)) {
        entry->removeUser(nodeId);
    }
}

GraphicsNode* DisplayList::graphicsTarget(int32_t nodeId) const {
    DisplayNode* node = DisplayTables::node(nodeId);
    if (!node) {
        return nullptr;
    }
    // Any other node kind has no graphics and gives null.
    if (node->renderKind() == RenderKindGraphics) {
        return static_cast<GraphicsNode*>(node);
    }
    if (node->renderKind() == RenderKindSprite) {
        return &static_cast<SpriteNode*>(node)->graphics();
    }
    return nullptr;
}

}  // namespace tavix
