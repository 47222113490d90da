// The OpenGL renderer on a real GL context: drawing to the screen, render buffers, the executor's
// commands and the texture look-up.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <limits>

#include "runtime/core/ScriptBufferReader.h"
#include "runtime/render/canvas2d/Canvas2dContext.h"
#include "runtime/render/displaylist/MeshNode.h"
#include "runtime/render/displaylist/SpriteNode.h"
#include "runtime/render/displaylist/TextNode.h"
#include "runtime/render/displaylist/renderer/GLRenderBuffer.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLFramebuffer.h"
#include "runtime/render/webgl/WebGLTexture.h"
#include "tests/runtime/render/displaylist/DisplayListTestSupport.h"
#include "tests/runtime/render/displaylist/renderer/RendererGLFixture.h"

namespace tavix::displaylisttest {
namespace {

using OpenGLRendererTest = RendererGLTest;

constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kClear{0, 0, 0, 0};

// glGetBufferParameteriv reads from the current context, which is why callers make the renderer's
// context current first.
GLint boundElementBufferSize() {
    GLint size = 0;
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    return size;
}

// The 8 x 8 bitmap at (10, 20) covers pixels 10 to 17 and 20 to 27; (18, 27) and (9, 20) lie just
// outside it.
TEST_F(OpenGLRendererTest, ABitmapReachesTheScreen) {
    BitmapNode* node = bitmap(*stage, solidImage(8, 8, kRed), 8, 8);
    node->setX(10);
    node->setY(20);
    render();
    const oskit::gl::Image shot = screen();
    EXPECT_EQ(shot.pixel(10, 20), kRed);
    EXPECT_EQ(shot.pixel(17, 27), kRed);
    EXPECT_EQ(shot.pixel(18, 27), kClear);
    EXPECT_EQ(shot.pixel(9, 20), kClear);
    EXPECT_TRUE(host->context()->mainGLContext()->drew());
}

TEST_F(OpenGLRendererTest, TheQuadPatternReturnsOnceAfterAFrameOfMeshes) {
    render();
    renderer->glContext()->makeCurrent();
    // The bound index buffer holds six indices for each quad, two bytes each, for kQuadsPerUpload
    // quads.
    EXPECT_EQ(boundElementBufferSize(), Renderer::kQuadsPerUpload * 6 * 2);
    auto* mesh = make<MeshNode>(NodeTypeMesh);
    mesh->setBitmapData(list->bitmapData(solidImage(4, 4, kRed))->holder());
    mesh->setRegion(TextureRegion{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0});
    const float vertices[] = {0, 0, 4, 0, 0, 4};
    const float uvs[] = {0, 0, 1, 0, 0, 1};
    const float indices[] = {0, 1, 2};
    mesh->setVertices(vertices);
    mesh->setUvs(uvs);
    mesh->setIndices(indices);
    stage->addChildAt(*mesh, -1);
    render();
    // During the mesh frame, only the mesh's 3 indices are bound: 3 × 2 = 6 bytes.
    EXPECT_EQ(boundElementBufferSize(), 3 * 2);
    EXPECT_EQ(pixel(0, 0), kRed);
    stage->removeChild(*mesh);
    render();
    // Once the mesh is gone, the next frame binds the full quad pattern again.
    EXPECT_EQ(boundElementBufferSize(), Renderer::kQuadsPerUpload * 6 * 2);
}

// Opaque white runs skip the colour multiply; a faded bitmap in a run of one texture, with quad
// indices and with a mesh's recorded ones, still gets its alpha.
TEST_F(OpenGLRendererTest, AFadedBitmapInARunOfOneTextureKeepsItsAlpha) {
    // Three bitmaps of one texture at x 0, 10 and 20; only the middle one has alpha 0.5.
    const int32_t red = solidImage(8, 8, kRed);
    for (int i = 0; i < 3; ++i) {
        BitmapNode* node = bitmap(*stage, red, 8, 8);
        node->setX(static_cast<float>(i * 10));
        node->setAlpha(i == 1 ? 0.5f : 1.0f);
    }
    render();
    // All three share the one texture and are drawn in a single call.
    EXPECT_EQ(renderer->drawCalls(), 1u);
    EXPECT_EQ(pixel(4, 4), kRed);
    // Red and alpha are both about half of 255, within one level.
    EXPECT_TRUE(near(pixel(14, 4), Pixel{128, 0, 0, 128}, 1)) << text(pixel(14, 4));
    EXPECT_EQ(pixel(24, 4), kRed);
    auto* mesh = make<MeshNode>(NodeTypeMesh);
    mesh->setBitmapData(list->bitmapData(red)->holder());
    mesh->setRegion(TextureRegion{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0});
    const float vertices[] = {0, 0, 8, 0, 0, 8};
    const float uvs[] = {0, 0, 1, 0, 0, 1};
    const float indices[] = {0, 1, 2};
    mesh->setVertices(vertices);
    mesh->setUvs(uvs);
    mesh->setIndices(indices);
    mesh->setY(20);
    stage->addChildAt(*mesh, -1);
    render();
    // Adding a mesh at y 20 must leave the faded bitmap unchanged.
    EXPECT_TRUE(near(pixel(14, 4), Pixel{128, 0, 0, 128}, 1)) << text(pixel(14, 4));
    // The mesh's triangle (0, 0), (8, 0), (0, 8) moved down by 20 covers pixel (1, 21).
    EXPECT_EQ(pixel(1, 21), kRed);
}

TEST_F(OpenGLRendererTest, ActiveBufferSelectsARenderBufferOrTheScreen) {
    auto* buffer = dynamic_cast<GLRenderBuffer*>(renderer->createRenderBuffer());
    ASSERT_NE(buffer, nullptr);
    // A side of 0 becomes 3.
    renderer->activeBuffer(buffer->id(), 0, 10);
    EXPECT_EQ(buffer->width(), 3);
    EXPECT_EQ(buffer->height(), 10);
    EXPECT_EQ(GLState::current()->framebuffer, buffer->framebuffer()->name());
    EXPECT_EQ(renderer->viewportHeight(), 10);
    // Passing id 0 returns to the screen, and the viewport goes back to kSize.
    renderer->activeBuffer(0, 0, 0);
    EXPECT_EQ(GLState::current()->framebuffer, host->context()->mainGLContext()->getDefaultFramebuffer());
    EXPECT_EQ(renderer->viewportWidth(), kSize);
    EXPECT_EQ(renderer->viewportHeight(), kSize);
}

TEST_F(OpenGLRendererTest, ScissorCommandsCountFromTheTargetsBottom) {
    auto* buffer = dynamic_cast<GLRenderBuffer*>(renderer->createRenderBuffer());
    renderer->activeBuffer(buffer->id(), 100, 480);
    renderer->begin();
    renderer->writeScissorOn(10, -110, 50, 100);
    renderer->flush();
    const auto& box = GLState::current()->scissorBox;
    // The box's y comes out as the target height plus the given y: 480 + (-110) = 370. x, width
    // and height are passed through unchanged.
    EXPECT_EQ((std::array<GLint, 4>{box[0], box[1], box[2], box[3]}),
              (std::array<GLint, 4>{10, 370, 50, 100}));
    EXPECT_TRUE(GLState::current()->scissorTest);
    // Returns to the screen so later tests draw there.
    renderer->activeBuffer(0, 0, 0);
}

TEST_F(OpenGLRendererTest, AlphaMasksThatNameThemselvesOrEachOtherDoNotLoop) {
    auto compressed = [&](int32_t mask) {
        ObjectRef<BitmapDataHolder> holder = list->newBitmapData();
        auto data = std::make_unique<CompressedTextureData>();
        data->bytes.assign(8, 0x55);
        data->width = 4;
        data->height = 4;
        data->internalFormat = 0x8D64;  // ETC1
        holder->entry()->setCompressedData(std::move(data));
        if (mask != 0) {
            holder->entry()->setSource(BitmapSourceAlphaMask, mask);
        }
        // The holder is stored in the fixture's holders list.
        holders.push_back(holder);
        return holder->entry();
    };
    BitmapDataEntry* self = compressed(0);
    // A mask that names its own entry still yields a texture.
    self->setSource(BitmapSourceAlphaMask, self->id());
    EXPECT_NE(renderer->getTexture(self->id()), nullptr);
    BitmapDataEntry* first = compressed(0);
    BitmapDataEntry* second = compressed(first->id());
    // first and second now name each other as alpha masks.
    first->setSource(BitmapSourceAlphaMask, second->id());
    WebGLTexture* texture = renderer->getTexture(first->id());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->alphaMask(), renderer->getTexture(second->id()));
    // first takes second's texture as its mask, but second's own mask is null, so the loop stops
    // there.
    EXPECT_EQ(renderer->getTexture(second->id())->alphaMask(), nullptr);
    // The bytes are dropped once the texture holds them.
    EXPECT_EQ(first->compressedData(), nullptr);
}

TEST_F(OpenGLRendererTest, ReleasesWaitForTheEndOfTheFrame) {
    BitmapNode* node = bitmap(*stage, solidImage(4, 4, kRed), 4, 4);
    const int32_t id = node->id();
    // The node is queued for release during the frame.
    list->releaseQueue().queueNode(id, node->serial());
    renderer->begin();
    renderer->clear();
    renderer->render(*stage, Matrix{});
    // While the frame is being drawn, the queued node is still in the table.
    EXPECT_EQ(DisplayTables::node(id), node);
    renderer->flush();
    // The node leaves the table at flush, yet its pixels were still drawn.
    EXPECT_EQ(DisplayTables::node(id), nullptr);
    EXPECT_EQ(pixel(1, 1), kRed);
}

TEST_F(OpenGLRendererTest, GraphicsWiderThanTheLargestTextureKeepAllTheirContent) {
    // Red then blue halves, three largest textures wide, shown across the screen.
    const float wide = 3.0f * static_cast<float>(renderer->textContext()->maxTextureSize());
    auto* sprite = make<SpriteNode>(NodeTypeSprite);
    sprite->graphics().beginFill(0xFF0000, 1);
    sprite->graphics().drawRect(0, 0, wide / 2, 10);
    sprite->graphics().beginFill(0x0000FF, 1);
    sprite->graphics().drawRect(wide / 2, 0, wide / 2, 10);
    sprite->graphics().endFill();
    // Scaling by kSize / wide fits the whole sprite onto the screen, red on the left and blue on
    // the right.
    sprite->setScaleX(kSize / wide);
    stage->addChildAt(*sprite, -1);
    // Sizes that are not finite rasterise nothing, and a text field far wider than any texture
    // still draws.
    auto* endless = make<SpriteNode>(NodeTypeSprite);
    endless->graphics().beginFill(0x00FF00, 1);
    endless->graphics().drawRect(0, 20, std::numeric_limits<float>::infinity(), 10);
    endless->graphics().endFill();
    stage->addChildAt(*endless, -1);
    auto* label = make<TextNode>(NodeTypeText);
    label->setY(40);
    stage->addChildAt(*label, -1);
    CommandWriter w;
    w.command(151).i(label->id()).i(1).i(TextNode::PropertyTextFieldWidth).f(1e30f);
    w.command(151).i(label->id()).i(1).i(TextNode::PropertyText).text("far");
    std::vector<uint32_t> words = w.words();
    list->execute(ScriptBufferReader(words.data(), words.size() * 4));
    render();
    EXPECT_TRUE(near(pixel(4, 5), kRed)) << text(pixel(4, 5));
    EXPECT_TRUE(near(pixel(kSize - 4, 5), Pixel{0, 0, 255, 255})) << text(pixel(kSize - 4, 5));
    // The green rect, which is infinitely wide, spans y 20 to 30, and pixel (4, 25) stays empty.
    EXPECT_EQ(pixel(4, 25), kClear);
}

}  // namespace
}  // namespace tavix::displaylisttest
