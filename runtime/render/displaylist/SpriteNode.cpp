/*
 * Ties the sprite's owned graphics to the sprite's id and back to the sprite, and detaches it when
 * the sprite is destroyed.
 */
#include "runtime/render/displaylist/SpriteNode.h"

namespace tavix {

SpriteNode::SpriteNode() : ContainerNode(RenderKindSprite), m_graphics(GraphicsNode::kOwned) {
    m_graphics.setTargetId(id());
    m_graphics.setContentOwner(this);
}

SpriteNode::~SpriteNode() {
    m_graphics.setContentOwner(nullptr);
}

}  // namespace tavix
