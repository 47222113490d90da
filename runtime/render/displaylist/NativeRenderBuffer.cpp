/*
 * Gives the script render-buffer object a buffer: the current renderer makes it when there is one,
 * and otherwise it is a plain RenderBuffer. The pointer is kept until renderBufferDeleted clears
 * it. On destruction the buffer is queued for deletion when a display list exists and deleted from
 * the table at once otherwise.
 */
#include "runtime/render/displaylist/NativeRenderBuffer.h"

#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayListApi.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/NativeRenderer.h"

namespace tavix {

namespace {

RenderBuffer* makeRenderBuffer() {
    NativeRenderer* renderer = TavixNative::renderer();
    return renderer ? renderer->createRenderBuffer() : new RenderBuffer();
}

}  // namespace

NativeRenderBuffer::NativeRenderBuffer() : m_buffer(makeRenderBuffer()) {
    m_buffer->setOwner(this);
}

NativeRenderBuffer::~NativeRenderBuffer() {
    // m_buffer is null once renderBufferDeleted has run, and then nothing is left to release.
    if (!m_buffer) {
        return;
    }
    m_buffer->setOwner(nullptr);
    if (DisplayList* list = DisplayList::current()) {
        list->releaseQueue().queueRenderBuffer(m_buffer->id(), m_buffer->serial());
    } else {
        DisplayTables::deleteRenderBuffer(m_buffer->id(), m_buffer->serial());
    }
}

}  // namespace tavix
