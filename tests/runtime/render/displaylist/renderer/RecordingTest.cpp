// Render command recording: the command list, the arrays, merging, upload ranges, growth and the
// flush when the arrays are full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runtime/render/displaylist/renderer/RendererTestSupport.h"

namespace tavix::displaylisttest {
namespace {

using Recording = RecordingTest;

// Uses EXPECT_FLOAT_EQ, which allows a few units in the last place, because uvs come from
// division; 0.3f from 60/200 need not equal the literal bit for bit.
void expectNear(std::pair<float, float> actual, std::pair<float, float> expected) {
    EXPECT_FLOAT_EQ(actual.first, expected.first);
    EXPECT_FLOAT_EQ(actual.second, expected.second);
}

// Source rect (0,0,10,10) at destination (x,0), size 10x10, in a 100x100 texture; as the tests
// below show, each call adds 4 vertices (20 floats) and 6 indices.
void quad(Renderer& r, float x = 0) {
    r.drawQuad(false, 0, 0, 10, 10, x, 0, 10, 10, 100, 100);
}

// Begin leaves the upload pair's ends at 0. Flush sets them past the one quad: 1 + 20 floats and 1
// + 6 indices, counted from slot 1 because slot 0 of each array is a header.
TEST_F(Recording, BeginWritesIndexModeAndAnUploadPairThatFlushPatches) {
    renderer->begin();
    EXPECT_EQ(renderer->commands(), (std::vector<RecordedCommand>{{25, 0}, {14, 1, 0}, {26, 1, 0}}));
    quad(*renderer);
    renderer->writeDraw(3, 2, nullptr);
    renderer->flush();
    EXPECT_EQ(renderer->commands(),
              (std::vector<RecordedCommand>{{25, 0}, {14, 1, 21}, {26, 1, 7}, {1, 3, 2, 0}}));
    // The four commands take 2 + 3 + 3 + 4 = 12 words, and the first word reads 13.
    EXPECT_EQ(renderer->commandWords()[0], 13);
    EXPECT_EQ(renderer->vertexArray()[0], 4.0f);
    EXPECT_EQ(renderer->indexArray()[0], 2);
}

// The three commands from begin come first, so the four asserted commands sit at positions 3 to 6.
TEST_F(Recording, DrawsOfOneBitmapDataInARowMerge) {
    renderer->begin();
    for (int i = 0; i < 2; ++i) {
        quad(*renderer);
        renderer->writeDraw(5, 2, nullptr);
    }
    quad(*renderer);
    renderer->writeDraw(6, 2, nullptr);
    // Anything in between keeps draws apart.
    renderer->setBlendMode(1);
    quad(*renderer);
    renderer->writeDraw(6, 2, nullptr);
    const std::vector<RecordedCommand> commands = renderer->commands();
    ASSERT_EQ(commands.size(), 7u);
    // Two draws of bitmap 5 with 2 triangles each fold into one draw of 4 triangles.
    EXPECT_EQ(commands[3], (RecordedCommand{1, 5, 4, 0}));
    // A different bitmap starts a new draw even with nothing recorded in between.
    EXPECT_EQ(commands[4], (RecordedCommand{1, 6, 2, 0}));
    EXPECT_EQ(commands[5], (RecordedCommand{2, 1}));
    EXPECT_EQ(commands[6], (RecordedCommand{1, 6, 2, 0}));
}

// One quad more than a range holds forces a second pair of upload commands.
TEST_F(Recording, AnUploadRangeHoldsAtMostItsQuads) {
    constexpr int kRange = static_cast<int>(Renderer::kQuadsPerUpload);
    renderer->begin();
    for (int i = 0; i < kRange + 1; ++i) {
        quad(*renderer);
    }
    renderer->flush();
    const std::vector<RecordedCommand> commands = renderer->commands();
    ASSERT_EQ(commands.size(), 5u);
    // The first range ends after kRange quads of 20 floats and 6 indices each.
    EXPECT_EQ(commands[1], (RecordedCommand{14, 1, 1 + kRange * 20}));
    EXPECT_EQ(commands[2], (RecordedCommand{26, 1, 1 + kRange * 6}));
    // The second range starts where the first ended and covers just the one extra quad.
    EXPECT_EQ(commands[3], (RecordedCommand{14, 1 + kRange * 20, 1 + (kRange + 1) * 20}));
    EXPECT_EQ(commands[4], (RecordedCommand{26, 1 + kRange * 6, 1 + (kRange + 1) * 6}));
    // The quad after a full range has its indices count from the start of its range again; the
    // last of the full range names vertices below 0xFFFF.
    const uint16_t* first = renderer->indexArray() + 1 + kRange * 6;
    EXPECT_EQ(std::vector<uint16_t>(first, first + 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    const uint16_t* previous = renderer->indexArray() + 1 + (kRange - 1) * 6;
    // The last quad of the full range starts at vertex (kRange - 1) * 4, and its highest index is
    // 3 above that.
    EXPECT_EQ(previous[0], (kRange - 1) * 4);
    EXPECT_LT(previous[5], 0xFFFF);
}

// The resize messages are only checked at debug level; the old level is restored at the end so
// later tests log as before.
TEST_F(Recording, TheCommandListGrowsByHalf) {
    const int level = logLevel();
    setLogLevel(LogDebug);
    renderer->begin();
    EXPECT_EQ(renderer->commandCapacity(), 2000u);
    std::vector<size_t> capacities;
    // Each scissor-off command takes room, so the loop keeps writing until the list has grown
    // twice: 2000 * 1.5 = 3000, then 3000 * 1.5 = 4500.
    while (renderer->commandCapacity() < 4500) {
        const size_t before = renderer->commandCapacity();
        renderer->writeScissorOff();
        if (renderer->commandCapacity() != before) {
            capacities.push_back(renderer->commandCapacity());
        }
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{3000, 4500}));
    EXPECT_TRUE(logged("resize cmd buffer: 2000 -> 3000"));
    EXPECT_TRUE(logged("resize cmd buffer: 3000 -> 4500"));
    setLogLevel(level);
}

// Drawing 10 quads past what the vertex array holds makes the renderer execute the full batch and
// record the rest afresh.
TEST_F(Recording, FullArraysAreExecutedAndTheRecordingStartsAgain) {
    renderer->begin();
    // The quads the vertex array holds after its header.
    constexpr int kFull = static_cast<int>((Renderer::kVertexFloats - 1) / Renderer::kFloatsPerQuad);
    const int quads = kFull + 10;
    for (int i = 0; i < quads; ++i) {
        quad(*renderer);
        renderer->writeDraw(7, 2, nullptr);
    }
    ASSERT_EQ(renderer->executed.size(), 1u);
    const RecordingOnlyRenderer::Batch& full = renderer->executed[0];
    // The batch counts 4 vertices and 2 triangles per quad; the extra quads are not in it.
    EXPECT_EQ(full.vertices, static_cast<float>(kFull) * 4);
    EXPECT_EQ(full.triangles, kFull * 2);
    // The first batch's draws cover exactly its quads.
    int triangles = 0;
    // Only draw commands (opcode 1) carry a triangle count, in their third word.
    for (const RecordedCommand& command : full.commands) {
        if (command[0] == 1) {
            triangles += command[2];
        }
    }
    EXPECT_EQ(triangles, kFull * 2);
    renderer->flush();
    // Only the 10 quads drawn after the execution remain, giving 40 vertices, and the new
    // recording again opens with index mode 0.
    EXPECT_EQ(renderer->vertexArray()[0], 10.0f * 4);
    EXPECT_EQ(renderer->commands().front(), (RecordedCommand{25, 0}));
}

// Each colour byte is the tint channel times the alpha clamped to [0,1]. For example, 0.25 * 255 =
// 63.75 gives 64 for blue, and 0.5 * 255 gives 128.
TEST_F(Recording, VertexColoursArePremultipliedAlphaAndTint) {
    struct Case {
        const char* name;
        float alpha;
        int32_t tint;
        std::array<uint8_t, 4> bytes;
    };
    const Case cases[] = {
        {"half alpha, no tint", 0.5f, 0xFFFFFF, {128, 128, 128, 128}},
        {"opaque red tint (BBGGRR)", 1, 0x0000FF, {255, 0, 0, 255}},
        {"alpha above one is one", 3, 0x00FF00, {0, 255, 0, 255}},
        {"transparent", 0, 0xFFFFFF, {0, 0, 0, 0}},
        {"negative alpha is transparent", -0.5f, 0xFFFFFF, {0, 0, 0, 0}},
        {"quarter alpha, blue tint", 0.25f, 0xFF0000, {0, 0, 64, 64}},
    };
    for (const Case& c : cases) {
        // Begin restarts the arrays, so vertex 0 is always this case's quad.
        renderer->begin();
        renderer->state().alpha = c.alpha;
        renderer->state().tint = c.tint;
        quad(*renderer);
        // Corners 0 and 3, the first and last of the quad, carry the same colour.
        EXPECT_EQ(vertexColourBytes(*renderer, 0), c.bytes) << c.name;
        EXPECT_EQ(vertexColourBytes(*renderer, 3), c.bytes) << c.name;
    }
}

TEST_F(Recording, QuadCornersFollowTheMatrixOffsetAndRotation) {
    renderer->begin();
    // With this matrix a point (x, y) maps to (50 - y, 50 + x).
    renderer->state().matrix = Matrix{0, 1, -1, 0, 50, 50};  // a quarter turn, then (50, 50)
    renderer->drawOffsetX = 10;
    // The first four numbers are the source rect, the next four the destination and the last two
    // the texture size. Destination x is 5 + drawOffsetX 10 = 15, so corner 0 is (15, 0) and maps
    // to (50, 65).
    renderer->drawQuad(false, 20, 40, 10, 20, 5, 0, 10, 20, 100, 200);
    renderer->drawOffsetX = 0;
    EXPECT_EQ(vertexPosition(*renderer, 0), (std::pair<float, float>{50, 65}));
    EXPECT_EQ(vertexPosition(*renderer, 1), (std::pair<float, float>{50, 75}));
    // Corner 2 is (25, 20), the far corner, and maps to (30, 75).
    EXPECT_EQ(vertexPosition(*renderer, 2), (std::pair<float, float>{30, 75}));
    EXPECT_EQ(vertexPosition(*renderer, 3), (std::pair<float, float>{30, 65}));
    expectNear(vertexUv(*renderer, 0), {0.2f, 0.2f});
    // The uv is (20 + 10) / 100 = 0.3 and (40 + 20) / 200 = 0.3.
    expectNear(vertexUv(*renderer, 2), {0.3f, 0.3f});
    // A region stored turned: the texture's rectangle is sh wide and sw high.
    renderer->state().matrix = Matrix{};
    // Turned, u runs 20 / 100 to (20 + 20) / 100 and v runs 40 / 200 to (40 + 10) / 200. The
    // corners go from 0.4 back to 0.2.
    renderer->drawQuad(true, 20, 40, 10, 20, 0, 0, 10, 20, 100, 200);
    expectNear(vertexUv(*renderer, 4), {0.4f, 0.2f});
    expectNear(vertexUv(*renderer, 5), {0.4f, 0.25f});
    expectNear(vertexUv(*renderer, 6), {0.2f, 0.25f});
    expectNear(vertexUv(*renderer, 7), {0.2f, 0.2f});
}

TEST_F(Recording, MeshIndicesCountFromTheRangeAndTurnCustomIndicesOn) {
    renderer->begin();
    quad(*renderer);
    const Quad region{0, 0, 10, 10, 0, 0, 20, 20, 10, 10};
    // The first list is uvs and the second is positions. The region maps a 10x10 source onto
    // 20x20.
    ASSERT_TRUE(renderer->drawMesh({0, 0, 1, 0, 0, 1}, {0, 0, 10, 0, 0, 10}, {0, 1, 2, 2, 1}, false, region));
    // Whole triangles only: the fifth and sixth indices do not make one.
    EXPECT_EQ(renderer->indicesUsed(), 1u + 6 + 3);
    const uint16_t* mesh = renderer->indexArray() + 7;
    // The quad before the mesh holds vertices 0 to 3, so the mesh's indices 0, 1, 2 become 4, 5,
    // 6.
    EXPECT_EQ(std::vector<uint16_t>(mesh, mesh + 3), (std::vector<uint16_t>{4, 5, 6}));
    // Vertices are scaled by target / source size; uvs by the source rectangle in the texture.
    EXPECT_EQ(vertexPosition(*renderer, 5), (std::pair<float, float>{20, 0}));
    EXPECT_EQ(vertexUv(*renderer, 5), (std::pair<float, float>{1, 0}));
    // The index mode word that begin wrote as 0 is now 1.
    EXPECT_EQ(renderer->commands().front(), (RecordedCommand{25, 1}));
    // A mesh larger than the arrays can ever hold records nothing.
    std::vector<float> huge(2 * 70000, 0);
    EXPECT_FALSE(renderer->drawMesh(huge, huge, {0, 1, 2}, false, region));
}

TEST_F(Recording, NewTargetsHaveAtLeastOnePixelAndStartCleared) {
    renderer->begin();
    // A width of 0 is raised to 1, while a height of 4 stays 4.
    std::unique_ptr<RenderState> target = renderer->newTarget(0, 4);
    EXPECT_EQ(target->width, 1);
    EXPECT_EQ(target->height, 4);
    EXPECT_EQ(&renderer->state(), target.get());
    ASSERT_NE(DisplayTables::renderBuffer(target->bufferId), nullptr);
    const int32_t id = target->bufferId;
    const std::vector<RecordedCommand> commands = renderer->commands();
    ASSERT_EQ(commands.size(), 8u);
    EXPECT_EQ(commands[3], (RecordedCommand{9}));
    EXPECT_EQ(commands[4], (RecordedCommand{7}));
    // The size is written as the float bits of 1 and 4, not as integers.
    EXPECT_EQ(commands[5], (RecordedCommand{5, id, floatWord(1), floatWord(4)}));
    EXPECT_EQ(commands[6], (RecordedCommand{4, id, floatWord(1), floatWord(4)}));
    EXPECT_EQ(commands[7], (RecordedCommand{0, 1, 1}));
    // Freed targets wait for the frame's releases.
    renderer->freeTarget(std::move(target));
    EXPECT_EQ(&renderer->state(), &renderer->screenState());
    EXPECT_NE(DisplayTables::renderBuffer(id), nullptr);
    list->releaseQueue().flush();
    EXPECT_EQ(DisplayTables::renderBuffer(id), nullptr);
}

}  // namespace
}  // namespace tavix::displaylisttest
