/*
 * Checks how GraphicsNode turns drawing calls into paths, stroke widths and content bounds, and
 * how packColour folds a colour and an alpha into one word. Each test makes a node through the
 * DisplayListTest fixture's make, drives it with lineStyle, fill and shape calls, then reads back
 * paths(), the stroke widths or measureContentBounds. The table-driven tests give every row its
 * own node, so one row's styles never carry into the next. The last test covers the graphics held
 * inside a SpriteNode, which are found through the sprite's id rather than through their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "runtime/render/displaylist/GraphicsNode.h"
#include "runtime/render/displaylist/SpriteNode.h"
#include "tests/runtime/render/displaylist/DisplayListTestSupport.h"

namespace tavix {
namespace {

using displaylisttest::DisplayListTest;

// A quarter turn in radians for the arc rows; as a float it is not exactly pi/2.
constexpr float kHalfPi = 1.5707964f;

using GraphicsNodeTest = DisplayListTest;

TEST_F(GraphicsNodeTest, StrokeWidthsByThickness) {
    // The expected split of a stroke's thickness into extra pixels before the shape (top-left) and
    // after it (bottom-right).
    struct Row {
        int32_t thickness;
        int32_t topLeft;
        int32_t bottomRight;
    };
    // When the thickness is 1 or 3, the odd pixel goes after the shape: 3 gives 1 before and 2
    // after. Zero and negative thicknesses widen nothing.
    const Row rows[] = {{1, 0, 1}, {2, 1, 1}, {3, 1, 2}, {4, 2, 2}, {5, 3, 3}, {0, 0, 0}, {-2, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.thickness);
        auto* node = make<GraphicsNode>(NodeTypeGraphics);
        // A wider style is set first to show that the later lineStyle call replaces the widths
        // instead of keeping the larger ones.
        node->lineStyle(7, 0, 1);
        node->lineStyle(row.thickness, 0xFF0000, 1);
        EXPECT_EQ(node->strokeTopLeft(), row.topLeft);
        EXPECT_EQ(node->strokeBottomRight(), row.bottomRight);
    }
}

// The box of everything drawn, widened by the stroke on each side.
TEST_F(GraphicsNodeTest, Extents) {
    struct Row {
        const char* name;
        std::function<void(GraphicsNode&)> draw;
        Rect expected;
    };
    const Row rows[] = {
        {"rect with a 1-pixel stroke",
         [](GraphicsNode& g) {
             // A 1-pixel stroke adds 0 before and 1 after, so the 10 by 10 rect grows to 11 by 11.
             g.lineStyle(1, 0, 1);
             g.drawRect(0, 0, 10, 10);
         },
         Rect{0, 0, 11, 11}},
        {"rect without stroke",
         [](GraphicsNode& g) {
             g.beginFill(0xFF, 1);
             g.drawRect(2, 3, 10, 10);
         },
         Rect{2, 3, 10, 10}},
        {"circle adds a pixel before and two after",
         [](GraphicsNode& g) {
             // The circle spans 5 to 15 on each axis and is expected as 4 to 17, which gives a
             // width of 13.
             g.beginFill(0, 1);
             g.drawCircle(10, 10, 5);
         },
         Rect{4, 4, 13, 13}},
        {"ellipse",
         [](GraphicsNode& g) {
             // The ellipse spans 0..20 by 0..10 and is expected as -1..22 by -1..12, which gives
             // 23 by 13.
             g.beginFill(0, 1);
             g.drawEllipse(0, 0, 20, 10);
         },
         Rect{-1, -1, 23, 13}},
        // cos(pi/2) in floats is a little below 0, so the left edge rounds down to -1.
        {"quarter arc clockwise from 0 reaches both radii",
         [](GraphicsNode& g) {
             g.beginFill(0, 1);
             g.moveTo(0, 0);
             g.drawArc(0, 0, 10, 0, kHalfPi, false);
         },
         Rect{-1, 0, 11, 10}},
        {"anticlockwise arcs measure the same span the other way round",
         [](GraphicsNode& g) {
             g.beginFill(0, 1);
             g.moveTo(0, 0);
             g.drawArc(0, 0, 10, kHalfPi, 0, true);
         },
         Rect{-1, 0, 11, 10}},
        {"a full turn at any start is the whole circle",
         [](GraphicsNode& g) {
             g.beginFill(0, 1);
             // Equal start and end angles count as a full turn. Unlike drawCircle, this box gets
             // no extra pixels.
             g.drawArc(0, 0, 10, 0.5f, 0.5f, false);
         },
         Rect{-10, -10, 20, 20}},
        {"huge angles stay bounded",
         [](GraphicsNode& g) {
             g.beginFill(0, 1);
             g.moveTo(0, 0);
             // Angles 2e30 apart still give exactly the circle's box.
             g.drawArc(0, 0, 10, -1e30f, 1e30f, false);
         },
         Rect{-10, -10, 20, 20}},
        {"moveTo alone adds nothing until a line",
         [](GraphicsNode& g) {
             // The box starts at the line's start point (50, 50), not at the origin.
             g.moveTo(50, 50);
             g.lineTo(60, 55);
         },
         Rect{50, 50, 10, 5}},
        {"curve control points count", [](GraphicsNode& g) { g.curveTo(0, 20, 10, 0); }, Rect{0, 0, 10, 20}},
    };
    // Each row draws on a new node, so neither styles nor extents carry over between rows.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* node = make<GraphicsNode>(NodeTypeGraphics);
        row.draw(*node);
        Rect bounds;
        node->measureContentBounds(bounds);
        EXPECT_EQ(bounds, row.expected);
    }
}

TEST_F(GraphicsNodeTest, FillsGoBeforeTheStroke) {
    auto* node = make<GraphicsNode>(NodeTypeGraphics);
    // The stroke style is set first, yet the expected order puts both fills ahead of it.
    node->lineStyle(2, 0x00FF00, 1);
    node->beginFill(0xFF0000, 0.5f);
    GraphicsPath::Gradient gradient;
    gradient.stops.push_back({0, 0xFF});
    node->beginGradientFill(gradient);
    ASSERT_EQ(node->paths().size(), 3u);
    EXPECT_EQ(node->paths()[0]->kind(), GraphicsPath::Fill);
    // 0xFF0000 moves up one byte, and the 0.5 alpha becomes 0x7F, which is 127 of 255.
    EXPECT_EQ(node->paths()[0]->colour(), 0xFF00007Fu);
    EXPECT_EQ(node->paths()[1]->kind(), GraphicsPath::GradientFill);
    EXPECT_EQ(node->paths()[2]->kind(), GraphicsPath::Stroke);
    EXPECT_EQ(node->paths()[2]->thickness(), 2);
}

TEST_F(GraphicsNodeTest, PackedColours) {
    struct Row {
        int32_t colour;
        float alpha;
        uint32_t packed;
    };
    // The colour fills the top three bytes and the alpha the low byte. An alpha of 1 gives 0xFF
    // and 0 gives 0x00; NaN gives 0x00 and 1e30 saturates to 0xFF.
    const Row rows[] = {
        {0x123456, 1, 0x123456FF},    {0x123456, 0, 0x12345600},
        {0x123456, 0.5f, 0x1234567F}, {0x1000001, 1, 0xFF0001FF},  // wider than 24 bits: top byte forced
        {0xFF, -3, 0x0000FF00},                                    // negative alpha saturates to 0
        {0xFF, NAN, 0x0000FF00},      {0xFF, 1e30f, 0x0000FFFF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.colour);
        EXPECT_EQ(packColour(row.colour, row.alpha), row.packed);
    }
}

TEST_F(GraphicsNodeTest, ClearKeepsTheExtentAndDrawsIntoNoPath) {
    auto* node = make<GraphicsNode>(NodeTypeGraphics);
    node->beginFill(0, 1);
    node->drawRect(0, 0, 10, 10);
    // Cleared first, so the check after clear() shows that clear itself sets the flag.
    node->setChanged(false);
    node->clear();
    EXPECT_TRUE(node->paths().empty());
    EXPECT_TRUE(node->changed());
    // After clear no fill is active, so this rect adds no path but still widens the kept extent:
    // 0..10 joined with 20..25 gives 0, 0, 25, 25.
    node->drawRect(20, 20, 5, 5);
    EXPECT_TRUE(node->paths().empty());
    EXPECT_EQ(node->contentBounds(), (Rect{0, 0, 25, 25}));
}

TEST_F(GraphicsNodeTest, ArcsAreAtMostFourCurves) {
    auto* node = make<GraphicsNode>(NodeTypeGraphics);
    node->beginFill(0, 1);
    // Equal angles make a full turn, the longest arc there is.
    node->drawArc(0, 0, 10, 0.3f, 0.3f, false);
    const std::vector<float>& commands = node->paths()[0]->commands();
    int curves = 0;
    // Walks the flat command list, where each code is followed by its operands: 6 for a cubic
    // curve, 4 for a quadratic curve and 2 for any other code, so i lands on the next code.
    for (size_t i = 0; i < commands.size();) {
        const auto code = static_cast<int>(commands[i]);
        curves += code == GraphicsPath::CubicCurveTo;
        i += 1 + (code == GraphicsPath::CubicCurveTo ? 6 : code == GraphicsPath::CurveTo ? 4 : 2);
    }
    EXPECT_EQ(curves, 4);
}

TEST_F(GraphicsNodeTest, SpriteGraphicsMarkTheSprite) {
    auto* sprite = make<SpriteNode>(NodeTypeSprite);
    // The sprite's graphics point back to the sprite by id and hold no id of their own.
    EXPECT_EQ(sprite->graphics().targetId(), sprite->id());
    EXPECT_EQ(sprite->graphics().id(), 0);  // out of the node table
    // Looking up the sprite's id yields the graphics embedded in it.
    EXPECT_EQ(list->graphicsTarget(sprite->id()), &sprite->graphics());
    sprite->clearDirty();
    sprite->graphics().beginFill(0, 1);
    sprite->graphics().drawRect(1, 2, 3, 4);
    // Drawing into the graphics marks the sprite that owns them as dirty.
    EXPECT_TRUE(sprite->dirty());
    Rect bounds;
    sprite->measureBounds(bounds);
    // The sprite's bounds take in what its graphics drew.
    EXPECT_EQ(bounds, (Rect{1, 2, 3, 4}));
    // A bitmap node has no graphics, so the lookup gives null.
    EXPECT_EQ(list->graphicsTarget(make(NodeTypeBitmap)->id()), nullptr);
}

}  // namespace
}  // namespace tavix
