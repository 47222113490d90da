#include "runtime/render/displaylist/TextNode.h"

#include "runtime/render/displaylist/CommandReader.h"

namespace tavix {

void TextNode::setIsTyping(bool value) {
    m_isTyping = value;
    markDirty(true);
    m_changed = 1;
    m_layoutDirty = true;
}

void TextNode::setProperty(int32_t, CommandReader&) {
    m_changed = 1;
    m_layoutDirty = true;
}

void TextNode::dispose() {
    m_changed = 1;
    m_layoutDirty = true;
    m_texture.reset();
}

}  // namespace tavix
