#pragma once

#include "runtime/core/IdTable.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/render/displaylist/BitmapData.h"
#include "runtime/render/displaylist/ReleaseQueue.h"

#include <cstdint>

namespace tavix {

class DisplayNode;
class GraphicsNode;
class ScriptBufferReader;

// The display list of one running game: the stage it is drawn from, its bitmap data and the queue
// of releases that wait for the end of the frame. Its interpreter applies the command buffer the
// built-in script sends each frame. Made by nrInit; one is current at a time. Main thread only.
class DisplayList {
public:
    DisplayList();
    // Flushes the release queue, then destroys the bitmap data that is left.
    ~DisplayList();
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;

    static DisplayList* current();
    static void setCurrent(DisplayList* list);

    DisplayNode* root() const { return m_root; }
    void setRoot(DisplayNode* node) { m_root = node; }
    ReleaseQueue& releaseQueue() { return m_releaseQueue; }

    // A new entry (no source, no texture, no alpha mask, no users) and a count on its holder for
    // the caller.
    ObjectRef<BitmapDataHolder> newBitmapData();
    BitmapDataEntry* bitmapData(int32_t id) const {
        return static_cast<BitmapDataEntry*>(m_bitmapData.get(id));
    }
    size_t liveBitmapDataCount() const { return m_bitmapData.live(); }
    // Marks every user node changed, frees the id and destroys the entry; holders stay, empty.
    void releaseBitmapData(int32_t id);
    void addBitmapDataUser(int32_t nodeId, int32_t dataId);
    void removeBitmapDataUser(int32_t nodeId, int32_t dataId);

    // The graphics a drawing command addresses: a graphics node itself or a sprite's own graphics.
    GraphicsNode* graphicsTarget(int32_t nodeId) const;

    // Runs the commands of one buffer (words 2 up to the count in word 1); a command that is
    // unknown or does not fit the buffer ends the run, the ones before it stay applied.
    void execute(const ScriptBufferReader& buffer);

private:
    DisplayNode* m_root = nullptr;
    IdTable m_bitmapData;
    // Declared after the table: it is flushed while the table still exists.
    ReleaseQueue m_releaseQueue;
};

}  // namespace tavix
