/*
 * Maps the script's numeric node types to concrete display node classes. Types 2 to 6 have no case
 * and, like any other unlisted number, fall to the default, which logs and returns null. A stage
 * is a plain container that is put on stage at once. When a display list is current the stage
 * becomes its root; with none it is returned unattached.
 */
#include "runtime/render/displaylist/NodeFactory.h"

#include "runtime/core/Log.h"
#include "runtime/render/displaylist/ArmatureDisplayNode.h"
#include "runtime/render/displaylist/BitmapListNode.h"
#include "runtime/render/displaylist/BitmapNode.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/GraphicsNode.h"
#include "runtime/render/displaylist/MeshNode.h"
#include "runtime/render/displaylist/ParticleNode.h"
#include "runtime/render/displaylist/SpriteNode.h"
#include "runtime/render/displaylist/TextNode.h"

namespace tavix {

DisplayNode* createDisplayNode(int32_t type) {
    switch (type) {
        case NodeTypeContainer:
            return new ContainerNode();
        case NodeTypeBitmap:
            return new BitmapNode();
        case NodeTypeText:
            return new TextNode();
        case NodeTypeGraphics:
            return new GraphicsNode();
        case NodeTypeSprite:
            return new SpriteNode();
        case NodeTypeParticles:
            return new ParticleNode();
        case NodeTypeBitmapList:
            return new BitmapListNode();
        case NodeTypeMesh:
            return new MeshNode();
        case NodeTypeStage: {
            auto* stage = new ContainerNode();
            stage->addToStage();
            if (DisplayList* list = DisplayList::current()) {
                list->setRoot(stage);
            }
            return stage;
        }
        case NodeTypeArmatureDisplay:
            return new ArmatureDisplayNode();
        default:
            // Callers must handle the null; NrNode keeps it and reports -1 as its id.
            logMessage(LogError, "create unknown type(%d) node", type);
            return nullptr;
    }
}

}  // namespace tavix
