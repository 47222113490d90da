/*
 * A render buffer enters the display tables when constructed, and on destruction leaves them and
 * then notifies its owner.
 */
#include "runtime/render/displaylist/RenderBuffer.h"

#include "runtime/render/displaylist/DisplayTables.h"

namespace tavix {

RenderBuffer::RenderBuffer() : m_serial(DisplayTables::nextSerial()) {
    m_id = DisplayTables::addRenderBuffer(this);
}

RenderBuffer::~RenderBuffer() {
    DisplayTables::removeRenderBuffer(m_id);
    if (RenderBufferOwner* owner = m_owner) {
        // Cleared before the callback, so during it the buffer reports no owner.
        m_owner = nullptr;
        owner->renderBufferDeleted();
    }
}

}  // namespace tavix
