#pragma once

#include <cstdint>

namespace tavix {

class DisplayNode;

// Node types the script creates nodes with.
enum NodeType : int32_t {
    NodeTypeContainer = 0,
    NodeTypeBitmap = 1,
    NodeTypeText = 7,
    NodeTypeGraphics = 8,
    NodeTypeSprite = 9,
    NodeTypeParticles = 10,
    NodeTypeBitmapList = 11,
    NodeTypeMesh = 12,
    NodeTypeStage = 13,
    NodeTypeArmatureDisplay = 14,
};

// A new node of the type, entered in the node table; a stage becomes the current display list's
// root and is on stage from the start. An unknown type logs and gives null.
DisplayNode* createDisplayNode(int32_t type);

}  // namespace tavix
