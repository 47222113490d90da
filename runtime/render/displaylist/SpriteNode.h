#pragma once

#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/GraphicsNode.h"

namespace tavix {

// A container with vector graphics of its own, drawn before its children (node type 9). Graphics
// commands addressed to the sprite's id reach its graphics.
class SpriteNode final : public ContainerNode {
public:
    SpriteNode();
    ~SpriteNode() override;

    GraphicsNode& graphics() { return m_graphics; }
    void measureContentBounds(Rect& rect) override { m_graphics.measureContentBounds(rect); }

private:
    GraphicsNode m_graphics;
};

}  // namespace tavix
