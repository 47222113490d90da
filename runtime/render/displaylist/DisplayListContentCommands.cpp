// Commands on the content of one kind of node; another kind skips them.
#include "runtime/core/Log.h"
#include "runtime/render/displaylist/BitmapListNode.h"
#include "runtime/render/displaylist/BitmapNode.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayListCommands.h"
#include "runtime/render/displaylist/GraphicsNode.h"
#include "runtime/render/displaylist/MeshNode.h"
#include "runtime/render/displaylist/ParticleNode.h"
#include "runtime/render/displaylist/TextNode.h"

#include <utility>

namespace tavix {

namespace {

// Reads the node word in every case, so the reader moves past it whether or not the id is live.
// The node is returned only when its render kind equals Kind; any other live node gives null, and
// the handlers below then skip it.
template <class Node, int32_t Kind>
Node* nodeOfKind(CommandContext& c) {
    DisplayNode* node = c.node();
    return node && node->renderKind() == Kind ? static_cast<Node*>(node) : nullptr;
}

// The holder of a bitmap-data id; null for 0 and ids that are not live.
BitmapDataHolder* bitmapHolder(CommandContext& c) {
    // The id word is consumed before the look-up, so bitmap data 0 or a released id still leaves
    // the reader aligned and hands a null holder to the setter.
    BitmapDataEntry* entry = c.list.bitmapData(c.in.int32());
    return entry ? entry->holder() : nullptr;
}

// ---- bitmap nodes

void setScale9Grid(CommandContext& c) {
    // Each fixed-length handler here reads all its values before checking the node, and execute
    // seeks to the row end afterwards anyway. Row 124 is 6 words: id, node and four floats.
    auto* node = nodeOfKind<BitmapNode, RenderKindBitmap>(c);
    Rect grid;
    grid.x = c.in.float32();
    grid.y = c.in.float32();
    grid.width = c.in.float32();
    grid.height = c.in.float32();
    if (node) {
        node->setScale9Grid(grid);
    }
}

void setBitmapFillMode(CommandContext& c) {
    auto* node = nodeOfKind<BitmapNode, RenderKindBitmap>(c);
    const int32_t mode = c.in.int32();
    if (node) {
        node->setFillMode(mode);
    }
}

void setTexture(CommandContext& c) {
    auto* node = nodeOfKind<BitmapNode, RenderKindBitmap>(c);
    BitmapDataHolder* holder = bitmapHolder(c);
    if (node) {
        node->setTexture(holder);
    }
}

void setValuesToNativeBitmapData(CommandContext& c) {
    // Row 167 is 13 words: id, node, ten region floats and one rotation flag. The region goes to
    // bitmap, mesh and particle nodes alike; any other kind, or an id that is not live, leaves it
    // unused.
    DisplayNode* node = c.node();
    TextureRegion region;
    float values[10];
    c.in.floats(10, values);
    region = TextureRegion{values[0], values[1], values[2], values[3], values[4],
                           values[5], values[6], values[7], values[8], values[9]};
    region.rotated = c.in.flag() ? 1 : 0;
    if (!node) {
        return;
    }
    switch (node->renderKind()) {
        case RenderKindBitmap:
            static_cast<BitmapNode*>(node)->setRegion(region);
            break;
        case RenderKindMesh:
            static_cast<MeshNode*>(node)->setRegion(region);
            break;
        case RenderKindParticles:
            static_cast<ParticleNode*>(node)->setRegion(region);
            break;
        default:
            break;
    }
}

void setDataToBitmapNode(CommandContext& c) {
    // Variable row [171, node, bitmap data, count, count × kItemFloats floats]. Node and holder
    // words are read first, so a node of another kind still leaves the reader past them.
    auto* node = nodeOfKind<BitmapListNode, RenderKindBitmapList>(c);
    BitmapDataHolder* holder = bitmapHolder(c);
    const int32_t items = c.in.count(BitmapListNode::kItemFloats);
    // A run longer than what is left makes readFloats fail the reader, and execute then stops the
    // whole buffer. The node only sees data that was fully read.
    if (items < 0 || !c.readFloats(items * static_cast<int32_t>(BitmapListNode::kItemFloats))) {
        return;
    }
    if (node) {
        node->setData(holder, c.floats);
    }
}

// ---- meshes

void setBitmapDataToMesh(CommandContext& c) {
    auto* node = nodeOfKind<MeshNode, RenderKindMesh>(c);
    BitmapDataHolder* holder = bitmapHolder(c);
    if (node) {
        node->setBitmapData(holder);
    }
}

// One handler per mesh setter, bound at compile time: [id, node, count, count floats]. The floats
// are consumed even for a node that is not a mesh, so the next command starts in the right place.
template <void (MeshNode::*Set)(std::span<const float>)>
void setMeshArray(CommandContext& c) {
    auto* node = nodeOfKind<MeshNode, RenderKindMesh>(c);
    if (!c.readFloats(c.in.count(1))) {
        return;
    }
    if (node) {
        (node->*Set)(c.floats);
    }
}

// ---- particles

void setBitmapDataToParticle(CommandContext& c) {
    auto* node = nodeOfKind<ParticleNode, RenderKindParticles>(c);
    BitmapDataHolder* holder = bitmapHolder(c);
    if (node) {
        node->setBitmapData(holder);
    }
}

template <bool Start>
void configureParticle(CommandContext& c) {
    // Shared by 901, which only configures, and 904, which configures and then starts; both read
    // [id, node, count, count floats].
    auto* node = nodeOfKind<ParticleNode, RenderKindParticles>(c);
    if (!c.readFloats(c.in.count(1))) {
        return;
    }
    // Unlike the other handlers, a missing particle node is logged with the command id. Its floats
    // are already consumed, so the walk can go on.
    if (!node) {
        logMessage(LogError, "error: cmdbuffer mdIndex = %d error \n", c.commandId);
        return;
    }
    node->configure(c.floats);
    if (Start) {
        node->start();
    }
}

void setStopToParticle(CommandContext& c) {
    auto* node = nodeOfKind<ParticleNode, RenderKindParticles>(c);
    const bool clear = c.in.flag();
    if (node) {
        node->stop(clear);
    }
}

// ---- text

void setIsTyping(CommandContext& c) {
    auto* node = nodeOfKind<TextNode, RenderKindText>(c);
    const bool value = c.in.flag();
    if (node) {
        node->setIsTyping(value);
    }
}

void disposeTextData(CommandContext& c) {
    if (auto* node = nodeOfKind<TextNode, RenderKindText>(c)) {
        node->dispose();
    }
}

// [151, node, n, property, n payload words]: the payload is handed over bounded to its words.
void setTextProperty(CommandContext& c) {
    // Both header words are read before the size check. A negative or oversized count fails the
    // reader, and execute then logs the command and stops.
    auto* node = nodeOfKind<TextNode, RenderKindText>(c);
    const int32_t words = c.in.int32();
    const int32_t property = c.in.int32();
    if (words < 0 || !c.in.fits(static_cast<size_t>(words))) {
        c.in.fail();
        return;
    }
    // The payload is taken from the main reader even when the node is not a text node, so the next
    // command begins after it. setProperty can read no further than these words, and the node is
    // marked dirty for every property id.
    CommandReader payload = c.in.take(static_cast<size_t>(words));
    if (node) {
        node->markDirty(true);
        node->setProperty(property, payload);
    }
}

// ---- graphics (a graphics node, or a sprite's graphics)

GraphicsNode* graphics(CommandContext& c) {
    return c.list.graphicsTarget(c.in.int32());
}

void disposeGraphicData(CommandContext& c) {
    if (GraphicsNode* target = graphics(c)) {
        target->dispose();
    }
}

void beginFill(CommandContext& c) {
    GraphicsNode* target = graphics(c);
    const int32_t colour = c.in.int32();
    const float alpha = c.in.float32();
    if (target) {
        target->beginFill(colour, alpha);
    }
}

// [153, node, type, k, a, b, c, d, tx, ty, k × {ratio, colour}]
void beginGradientFill(CommandContext& c) {
    GraphicsNode* target = graphics(c);
    GraphicsPath::Gradient gradient;
    // Type 0 stays 0 and any other value becomes 1, so only two gradient types reach the node.
    gradient.type = c.in.int32() == 0 ? 0 : 1;
    const int32_t stops = c.in.int32();
    constexpr size_t kMatrixWords = 6;
    // remaining is checked before the subtraction so the unsigned difference cannot wrap, and
    // stops is compared after division so it is never multiplied. Example: 12 words left allows at
    // most (12 − 6) / 2 = 3 stops, each a ratio and a colour.
    if (stops < 0 || c.in.remaining() < kMatrixWords ||
        static_cast<size_t>(stops) > (c.in.remaining() - kMatrixWords) / 2) {
        c.in.fail();
        return;
    }
    c.in.floats(kMatrixWords, gradient.matrix);
    gradient.stops.resize(static_cast<size_t>(stops));
    for (GraphicsPath::GradientStop& stop : gradient.stops) {
        stop.ratio = c.in.float32();
        stop.colour = c.in.uint32();
    }
    if (target) {
        target->beginGradientFill(std::move(gradient));
    }
}

void endFill(CommandContext& c) {
    if (GraphicsNode* target = graphics(c)) {
        target->endFill();
    }
}

void lineStyle(CommandContext& c) {
    GraphicsNode* target = graphics(c);
    const int32_t thickness = c.in.int32();
    const int32_t colour = c.in.int32();
    const float alpha = c.in.float32();
    if (target) {
        target->lineStyle(thickness, colour, alpha);
    }
}

// A graphics operation of N float arguments.
template <size_t N, auto Op>
void draw(CommandContext& c) {
    GraphicsNode* target = graphics(c);
    float v[N];
    c.in.floats(N, v);
    if (!target) {
        return;
    }
    [&]<size_t... I>(std::index_sequence<I...>) {
        (target->*Op)(v[I]...);
    }
    (std::make_index_sequence<N>{});
}

void drawArc(CommandContext& c) {
    // Row 164 is 8 words: id, target, five floats and the direction flag last.
    GraphicsNode* target = graphics(c);
    float v[5];
    c.in.floats(5, v);
    const bool anticlockwise = c.in.flag();
    if (target) {
        target->drawArc(v[0], v[1], v[2], v[3], v[4], anticlockwise);
    }
}

void clearGraphics(CommandContext& c) {
    if (GraphicsNode* target = graphics(c)) {
        target->clear();
    }
}

}  // namespace

// Word counts include the command id. A count of 0 marks the rows that read their own length (171,
// 144–146, 901, 904, 151, 153); execute does not seek after those, so each must leave the reader
// at its row end.
void addContentCommands(CommandTable& table) {
    table.set(124, 6, setScale9Grid);
    table.set(150, 3, setBitmapFillMode);
    table.set(168, 3, setTexture);
    table.set(167, 13, setValuesToNativeBitmapData);
    table.set(171, 0, setDataToBitmapNode);
    table.set(169, 3, setBitmapDataToMesh);
    table.set(144, 0, setMeshArray<&MeshNode::setVertices>);
    table.set(145, 0, setMeshArray<&MeshNode::setUvs>);
    table.set(146, 0, setMeshArray<&MeshNode::setIndices>);
    table.set(170, 3, setBitmapDataToParticle);
    table.set(901, 0, configureParticle<false>);
    table.set(903, 3, setStopToParticle);
    table.set(904, 0, configureParticle<true>);
    table.set(137, 3, setIsTyping);
    table.set(149, 2, disposeTextData);
    table.set(151, 0, setTextProperty);
    table.set(148, 2, disposeGraphicData);
    table.set(152, 4, beginFill);
    table.set(153, 0, beginGradientFill);
    table.set(154, 2, endFill);
    table.set(155, 5, lineStyle);
    table.set(156, 6, draw<4, &GraphicsNode::drawRect>);
    table.set(157, 8, draw<6, &GraphicsNode::drawRoundRect>);
    table.set(158, 5, draw<3, &GraphicsNode::drawCircle>);
    table.set(159, 6, draw<4, &GraphicsNode::drawEllipse>);
    table.set(160, 4, draw<2, &GraphicsNode::moveTo>);
    table.set(161, 4, draw<2, &GraphicsNode::lineTo>);
    table.set(162, 6, draw<4, &GraphicsNode::curveTo>);
    table.set(163, 8, draw<6, &GraphicsNode::cubicCurveTo>);
    table.set(164, 8, drawArc);
    table.set(165, 2, clearGraphics);
}

}  // namespace tavix
