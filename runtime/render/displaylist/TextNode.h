#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/render/displaylist/DisplayNode.h"

#include <cstdint>

namespace tavix {

class CommandReader;

// A text field of the game's engine (node type 7). This is the part the command interpreter
// drives: the change flags and the property command. Line layout and rasterisation come with the
// renderer.
class TextNode final : public DisplayNode {
public:
    TextNode() : DisplayNode(RenderKindText) {}

    bool isTyping() const { return m_isTyping; }
    // Command 137.
    void setIsTyping(bool value);
    // Command 151: property `property` with its payload words (bounded to them).
    void setProperty(int32_t property, CommandReader& payload);
    // Command 149: lay out and rasterise again at the next render.
    void dispose();

    // 1: lay out and rasterise at the next render; -1 at creation (nothing to show yet).
    int32_t changed() const { return m_changed; }
    bool layoutDirty() const { return m_layoutDirty; }
    bool hasRaster() const { return m_hasRaster; }
    CoreObject* texture() const { return m_texture.get(); }
    void setTexture(ObjectRef<CoreObject> texture) { m_texture = std::move(texture); }
    // The laid-out text's size; without layout, -1.
    float textWidth() const { return -1; }
    float textHeight() const { return -1; }

private:
    bool m_isTyping = false;
    int32_t m_changed = -1;
    bool m_layoutDirty = false;
    bool m_hasRaster = true;
    ObjectRef<CoreObject> m_texture;
};

}  // namespace tavix
