#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/Base64.h"
#include "runtime/core/Log.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/image/CachedTexture.h"
#include "runtime/render/image/Image.h"
#include "runtime/render/image/ImageCache.h"
#include "runtime/render/image/TextureUpload.h"

namespace tavix {
namespace {

std::string fixture(const char* name) {
    return std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/images/" + name;
}

// Textures on llvmpipe through a headless runtime GL context; texels read back through a
// framebuffer.
class ImageCacheGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0); }
    void SetUp() override {
        gl = std::make_unique<GLContext>(nullptr, GLContext::kKindMain);
        cache = std::make_unique<ImageCache>(gl.get());
        setConsoleSink([this](int, const char*, const char* text) { log += std::string(text) + "\n"; });
    }
    void TearDown() override {
        setConsoleSink(nullptr);
        for (auto& texture : textures) {
            GLState::deleteTexture(texture->name);
        }
        cache.reset();
        gl.reset();
    }

    CachedTexture* makeTexture() {
        textures.push_back(std::make_unique<CachedTexture>());
        CachedTexture* texture = textures.back().get();
        texture->name = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, texture->name);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        cache->addTexture(texture);
        cache->setCurrentTexture(texture);
        return texture;
    }
    // An image loaded from a file, or from encoded bytes.
    static ObjectRef<Image> fileImage(const char* name) {
        auto image = ObjectRef<Image>::adopt(new Image());
        EXPECT_TRUE(image->loadInfoFromFile(fixture(name)));
        return image;
    }
    static ObjectRef<Image> memoryImage(const char* name) {
        auto image = ObjectRef<Image>::adopt(new Image());
        const ByteBuffer bytes = readFile(fixture(name));
        EXPECT_TRUE(image->loadInfoFromMemory(bytes.data(), bytes.size()));
        return image;
    }
    void upload(CachedTexture* texture, const Image& image, GLenum format = GL_RGBA) {
        GLState::bindTexture(GL_TEXTURE_2D, texture->name);
        cache->setCurrentTexture(texture);
        cache->uploadImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, image, false, false);
    }
    std::array<uint8_t, 4> texel(const CachedTexture* texture, int x, int y) {
        GLuint framebuffer = GLState::genFramebuffer();
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name, 0);
        std::array<uint8_t, 4> out{1, 1, 1, 1};
        if (::glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            GLState::readPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        }
        GLState::bindFramebuffer(GL_FRAMEBUFFER, gl->getDefaultFramebuffer());
        GLState::deleteFramebuffer(framebuffer);
        return out;
    }
    void draw(CachedTexture* texture) {
        GLState::bindTexture(GL_TEXTURE_2D, texture->name);
        cache->setCurrentTexture(texture);
        // No program is bound: GL refuses the draw, the cache still sees it.
        cache->drawElements(GL_TRIANGLES, 0, GL_UNSIGNED_SHORT, nullptr);
    }

    std::unique_ptr<GLContext> gl;
    std::unique_ptr<ImageCache> cache;
    std::vector<std::unique_ptr<CachedTexture>> textures;
    std::string log;

    static constexpr std::array<uint8_t, 4> kRed{255, 0, 0, 255};
    static constexpr std::array<uint8_t, 4> kEmpty{0, 0, 0, 0};
};

TEST_F(ImageCacheGL, UploadFillsTheCurrentTextureFromFileOrBytes) {
    CachedTexture* fromFile = makeTexture();
    upload(fromFile, *fileImage("rgba.png").get());
    CachedTexture* fromBytes = makeTexture();
    upload(fromBytes, *memoryImage("rgba.png").get());
    EXPECT_EQ(texel(fromFile, 0, 0), kRed);
    EXPECT_EQ(texel(fromBytes, 0, 0), kRed);
    EXPECT_TRUE(fromFile->hasPath);
    EXPECT_FALSE(fromBytes->hasPath);
    EXPECT_EQ(fromFile->width, 3);
    EXPECT_EQ(fromFile->height, 2);
}

// GL fills what the active unit has bound, so that texture's entry records the upload though a
// texture on another unit was made current since; low memory then swaps that one, and the other
// keeps its pixels.
TEST_F(ImageCacheGL, UploadIsRecordedForTheTextureOnTheActiveUnit) {
    CachedTexture* onActiveUnit = makeTexture();
    GLState::activeTexture(GL_TEXTURE1);
    CachedTexture* boundLast = makeTexture();
    const uint8_t blue[4] = {0, 0, 255, 255};
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, blue);
    GLState::activeTexture(GL_TEXTURE0);
    ASSERT_EQ(cache->currentTexture(), boundLast);
    EXPECT_EQ(cache->boundTexture(GL_TEXTURE_2D), onActiveUnit);

    cache->uploadImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, *fileImage("rgba.png").get(), false,
                       false);
    EXPECT_TRUE(onActiveUnit->hasPath);
    EXPECT_EQ(onActiveUnit->width, 3);
    EXPECT_FALSE(boundLast->hasPath);
    EXPECT_EQ(texel(onActiveUnit, 0, 0), kRed);

    cache->setLowMemory(true);
    EXPECT_TRUE(onActiveUnit->placeholder);
    EXPECT_FALSE(boundLast->placeholder);
    EXPECT_EQ(texel(boundLast, 0, 0), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    cache->setLowMemory(false);
    EXPECT_EQ(texel(onActiveUnit, 0, 0), kRed);
    EXPECT_EQ(texel(boundLast, 0, 0), (std::array<uint8_t, 4>{0, 0, 255, 255}));
}

TEST_F(ImageCacheGL, LowMemorySwapsUndrawnFileTexturesForPlaceholders) {
    CachedTexture* undrawn = makeTexture();
    upload(undrawn, *fileImage("rgba.png").get());
    CachedTexture* drawn = makeTexture();
    upload(drawn, *fileImage("rgba.png").get());
    draw(drawn);
    CachedTexture* fromBytes = makeTexture();
    upload(fromBytes, *memoryImage("rgba.png").get());

    cache->setLowMemory(true);
    EXPECT_TRUE(undrawn->placeholder);
    EXPECT_EQ(texel(undrawn, 0, 0), kEmpty);
    EXPECT_FALSE(drawn->placeholder);
    EXPECT_EQ(texel(drawn, 0, 0), kRed);
    EXPECT_FALSE(fromBytes->placeholder);
    EXPECT_EQ(texel(fromBytes, 0, 0), kRed);

    // The same state again runs nothing; drawing the placeholder queues it once.
    cache->setLowMemory(true);
    draw(undrawn);
    draw(undrawn);
    EXPECT_EQ(cache->restoreCount(), 1u);
    EXPECT_TRUE(undrawn->placeholder);
}

// The low-memory swap works on 2D textures only: a cube map filled from a file has six faces, and
// binding its name to the 2D target fails, after which the placeholder would land in whatever 2D
// texture was bound. The cube map keeps its faces and the bound texture its pixels.
TEST_F(ImageCacheGL, CubeMapsFilledFromFilesStayOutOfTheLowMemorySwap) {
    CachedTexture* bound = makeTexture();
    upload(bound, *memoryImage("rgba.png").get());
    textures.push_back(std::make_unique<CachedTexture>());
    CachedTexture* cube = textures.back().get();
    cube->name = GLState::genTexture();
    cache->addTexture(cube);
    GLState::bindTexture(GL_TEXTURE_CUBE_MAP, cube->name);
    cache->setCurrentTexture(cube);
    const ObjectRef<Image> face = fileImage("rgba.png");
    for (GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X; target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++target) {
        cache->uploadImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, *face.get(), false, false);
    }
    GLState::bindTexture(GL_TEXTURE_CUBE_MAP, 0);
    GLState::bindTexture(GL_TEXTURE_2D, bound->name);
    while (::glGetError() != GL_NO_ERROR) {
    }

    cache->setLowMemory(true);
    EXPECT_EQ(::glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(cube->placeholder);
    EXPECT_FALSE(cube->unloaded);
    EXPECT_EQ(texel(bound, 0, 0), kRed);
    EXPECT_EQ(GLState::getBoundTexture(0, GL_TEXTURE_2D), bound->name);
}

// A draw counts for the textures bound on the units in use, which it may sample, not only for the
// one bound last: the texture left on unit 0 stays through low memory, the one bound nowhere goes,
// and a placeholder on unit 0 drawn from unit 1 is queued to come back. The swap leaves the
// bindings as they were.
TEST_F(ImageCacheGL, DrawMarksTheTexturesOnTheUnitsInUse) {
    CachedTexture* replaced = makeTexture();
    upload(replaced, *fileImage("rgba.png").get());
    CachedTexture* onUnit0 = makeTexture();
    upload(onUnit0, *fileImage("rgba.png").get());
    GLState::activeTexture(GL_TEXTURE1);
    CachedTexture* onUnit1 = makeTexture();
    upload(onUnit1, *fileImage("rgba.png").get());
    draw(onUnit1);

    cache->setLowMemory(true);
    EXPECT_TRUE(replaced->placeholder);
    EXPECT_EQ(texel(replaced, 0, 0), kEmpty);
    for (CachedTexture* drawn : {onUnit0, onUnit1}) {
        EXPECT_FALSE(drawn->placeholder);
        EXPECT_EQ(texel(drawn, 0, 0), kRed);
    }
    // The swap bound the placeholder to fill it; the active unit has its texture back.
    GLint bound = 0;
    GLState::getIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), onUnit1->name);
    EXPECT_EQ(GLState::getBoundTexture(1, GL_TEXTURE_2D), onUnit1->name);

    cache->setLowMemory(false);
    upload(onUnit1, *fileImage("rgba.png").get());
    GLState::activeTexture(GL_TEXTURE0);
    upload(onUnit0, *fileImage("rgba.png").get());
    cache->setLowMemory(true);
    ASSERT_TRUE(onUnit0->placeholder);
    GLState::activeTexture(GL_TEXTURE1);
    draw(onUnit1);
    EXPECT_EQ(cache->restoreCount(), 2u) << "both placeholders drawn";
    cache->setLowMemory(false);
    EXPECT_EQ(texel(onUnit0, 0, 0), kRed);
    GLState::activeTexture(GL_TEXTURE0);
}

// Vertices drawn in order count as a draw as much as indexed ones: the texture stays through low
// memory, and a placeholder drawn that way is queued to come back.
TEST_F(ImageCacheGL, DrawArraysCountsAsADraw) {
    CachedTexture* drawn = makeTexture();
    upload(drawn, *fileImage("rgba.png").get());
    CachedTexture* later = makeTexture();
    upload(later, *fileImage("rgba.png").get());
    GLState::bindTexture(GL_TEXTURE_2D, drawn->name);
    // No program is bound: GL refuses the draw, the cache still sees it.
    cache->drawArrays(GL_TRIANGLES, 0, 0);

    cache->setLowMemory(true);
    EXPECT_FALSE(drawn->placeholder);
    EXPECT_EQ(texel(drawn, 0, 0), kRed);
    ASSERT_TRUE(later->placeholder);
    GLState::bindTexture(GL_TEXTURE_2D, later->name);
    cache->drawArrays(GL_TRIANGLES, 0, 0);
    EXPECT_EQ(cache->restoreCount(), 1u);
    cache->setLowMemory(false);
    EXPECT_EQ(texel(later, 0, 0), kRed);
}

TEST_F(ImageCacheGL, PlaceholdersComeBackWhenMemoryRecovers) {
    CachedTexture* texture = makeTexture();
    upload(texture, *fileImage("rgba.png").get());
    cache->setLowMemory(true);
    ASSERT_TRUE(texture->placeholder);
    cache->setLowMemory(false);
    EXPECT_FALSE(texture->placeholder);
    EXPECT_EQ(texel(texture, 0, 0), kRed);
    EXPECT_EQ(cache->restoreCount(), 0u);
}

TEST_F(ImageCacheGL, DeletedTexturesLeaveBothLists) {
    CachedTexture* texture = makeTexture();
    upload(texture, *fileImage("rgba.png").get());
    cache->setLowMemory(true);
    draw(texture);
    ASSERT_EQ(cache->restoreCount(), 1u);
    cache->removeTexture(texture);
    EXPECT_EQ(cache->restoreCount(), 0u);
    EXPECT_EQ(cache->textureCount(), 0u);
    EXPECT_EQ(cache->currentTexture(), nullptr);
    cache->setLowMemory(false);
}

TEST_F(ImageCacheGL, RgbUploadsTightRowsAndRestoresTheAlignment) {
    // 3x2 RGB: rows of 9 bytes, which an alignment of 4 would misread.
    const uint8_t pixels[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 200, 100, 50};
    CachedTexture* texture = makeTexture();
    ASSERT_EQ(GLState::current()->unpackAlignment, 4);
    texImage2DChecked(gl.get(), GL_TEXTURE_2D, 0, GL_RGB, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    EXPECT_EQ(GLState::current()->unpackAlignment, 4);
    const auto last = texel(texture, 2, 1);
    EXPECT_EQ(last[0], 200);
    EXPECT_EQ(last[1], 100);
    EXPECT_EQ(last[2], 50);
}

TEST_F(ImageCacheGL, OversizedUploadIsLoggedAndStillIssued) {
    makeTexture();
    const int limit = gl->maxTextureSize();
    texImage2DChecked(gl.get(), GL_TEXTURE_2D, 0, GL_RGBA, limit + 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      nullptr);
    GLState::getError();
    const std::string expected = "The size of textrue(" + std::to_string(limit + 1) +
                                 ",1) exceeds the limitted size(" + std::to_string(limit) +
                                 ") of this device.";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
}

}  // namespace
}  // namespace tavix
