// Small square bitmaps drawn as GL points: every scene is drawn twice on llvmpipe, as points where
// the renderer may and as two triangles a quad. On whole pixels the two screens must match to the
// byte; between pixels they must touch the same pixels, with colours a rounding apart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "runtime/render/displaylist/renderer/GLRenderBuffer.h"
#include "tests/runtime/render/displaylist/renderer/RendererGLFixture.h"

namespace tavix::displaylisttest {
namespace {

class PointSpriteTest : public RendererGLTest {
protected:
    // A target to draw on: the screen when its size is kSize, else a render target.
    struct Target {
        const char* name;
        int width;
        int height;
    };

    // A 32 x 32 picture with no two texels alike and an uneven alpha, so a texel taken from the
    // wrong place or a flipped axis shows.
    int32_t pattern() {
        return imageData(32, 32, [](int x, int y) {
            return Pixel{static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8),
                         static_cast<uint8_t>((x ^ y) * 8 + 3), static_cast<uint8_t>(255 - (x + y) * 3)};
        });
    }
    BitmapNode* square(ContainerNode& parent, int32_t data, float x, float y, float width, float height) {
        BitmapNode* node = bitmap(parent, data, 32, 32);
        node->setX(x);
        node->setY(y);
        node->setWidth(width);
        node->setHeight(height);
        return node;
    }

    // Sends the draws to a new render target of the size (drawn upside down) until
    // activeBuffer(0, 0, 0), and returns what reads it back.
    std::function<oskit::gl::Image()> drawToTarget(int width, int height) {
        auto* buffer = dynamic_cast<GLRenderBuffer*>(renderer->createRenderBuffer());
        EXPECT_NE(buffer, nullptr);
        if (!buffer) {
            return nullptr;
        }
        renderer->activeBuffer(buffer->id(), width, height);
        return [this, width, height] {
            oskit::gl::Image image(width, height);
            renderer->getPixels(0, 0, width, height, image.rgba.data(), image.rgba.size());
            return image;
        };
    }

    // Bitmaps of many sizes and alphas all over the screen and past its edges, overlapping.
    // Points and triangles taking turns quad by quad: the draws keep every turn.
    void randomScene(ContainerNode& scene, int32_t picture) {
        renderer->setMostPointRuns(std::numeric_limits<size_t>::max());
        std::mt19937 random(7);
        const float sizes[] = {1, 2, 2, 3, 4, 4, 6, 8, 16};
        for (int i = 0; i < 600; ++i) {
            const auto x = static_cast<float>(static_cast<int>(random() % 72) - 6);
            const auto y = static_cast<float>(static_cast<int>(random() % 72) - 6);
            const float size = sizes[random() % 9];
            BitmapNode* node = square(scene, picture, x, y, size, random() % 5 ? size : size + 1);
            node->setAlpha(static_cast<float>(random() % 256) / 255.0f);
        }
    }

    // The scene `build` makes in a container of its own, drawn with points and without; the
    // screens must touch the same pixels with colours at most `levels` apart in every channel
    // (0: equal), and points be drawn exactly when `expectPoints` (either way when not given).
    // Returns the draw calls of the way with points.
    size_t expectSameAsTriangles(const std::string& name, std::optional<bool> expectPoints,
                                 const std::function<void(ContainerNode&)>& build,
                                 const std::function<oskit::gl::Image()>& read = nullptr, int levels = 0) {
        SCOPED_TRACE(name);
        oskit::gl::Image shots[2];
        size_t points[2] = {};
        size_t draws = 0;
        for (int way = 0; way < 2; ++way) {
            renderer->setPointSpritesEnabled(way == 0);
            ContainerNode* scene = container(*stage);
            build(*scene);
            render();
            points[way] = renderer->pointQuads();
            draws = way == 0 ? renderer->drawCalls() : draws;
            shots[way] = read ? read() : screen();
            stage->removeChild(*scene);
        }
        writePng(std::filesystem::current_path() / ("displaylist-points-" + name + ".png"), shots[0]);
        writePng(std::filesystem::current_path() / ("displaylist-triangles-" + name + ".png"), shots[1]);
        EXPECT_EQ(points[1], 0u);
        if (expectPoints) {
            EXPECT_EQ(points[0] > 0, *expectPoints) << points[0] << " points";
        }
        EXPECT_GT(webgltest::distinctColours(shots[1]), 1u) << "drew nothing";
        int differing = 0;
        if (shots[0].width != shots[1].width || shots[0].height != shots[1].height) {
            ADD_FAILURE() << "the screens differ in size";
            return draws;
        }
        for (int y = 0; y < shots[0].height; ++y) {
            for (int x = 0; x < shots[0].width; ++x) {
                const Pixel point = shots[0].pixel(x, y);
                const Pixel triangle = shots[1].pixel(x, y);
                bool close = (point == Pixel{}) == (triangle == Pixel{});
                for (int channel = 0; channel < 4; ++channel) {
                    close = close && std::abs(point[channel] - triangle[channel]) <= levels;
                }
                if (!close && ++differing <= 5) {
                    ADD_FAILURE() << "at " << x << "," << y << ": points " << text(shots[0].pixel(x, y))
                                  << ", triangles " << text(shots[1].pixel(x, y));
                }
            }
        }
        EXPECT_EQ(differing, 0);
        return draws;
    }
};

TEST_F(PointSpriteTest, AreOnOnLlvmpipe) {
    EXPECT_TRUE(renderer->pointSpritesEnabled());
}

TEST_F(PointSpriteTest, SquaresOnThePixelGridMatchTheirTriangles) {
    const int32_t picture = pattern();
    const int32_t small = imageData(4, 4, [](int x, int y) {
        return Pixel{static_cast<uint8_t>(60 * x), static_cast<uint8_t>(60 * y), 90, 255};
    });
    const int32_t uneven = imageData(5, 3, [](int x, int y) {
        return Pixel{static_cast<uint8_t>(50 * x), static_cast<uint8_t>(80 * y), 7, 255};
    });
    struct Case {
        const char* name;
        std::function<void(ContainerNode&)> build;
    };
    const Case cases[] = {
        {"sizes",
         [&](ContainerNode& scene) {
             int x = 0;
             for (float size : {1.0f, 2.0f, 4.0f, 8.0f, 16.0f}) {
                 square(scene, picture, static_cast<float>(x), 1, size, size);
                 square(scene, picture, static_cast<float>(x), 20, size, size)->setAlpha(0.6f);
                 square(scene, picture, static_cast<float>(x), 40, size, size)->setTint(0x40C0FF);
                 x += static_cast<int>(size) + 1;
             }
         }},
        {"one-to-one-and-regions",
         [&](ContainerNode& scene) {
             bitmap(scene, small, 4, 4)->setX(3);
             BitmapNode* part = bitmap(scene, picture, 32, 32);
             part->setRegion(TextureRegion{8, 4, 8, 8, 0, 0, 32, 32, 8, 8, 0});
             part->setX(10);
             part->setY(10);
             BitmapNode* sharp = square(scene, picture, 30, 30, 8, 8);
             sharp->setSmoothing(false);
             square(scene, picture, 50, 6, 4, 4)->setScaleX(-1);
             square(scene, picture, 50, 16, 4, 4)->setScaleY(-1);
         }},
        {"scaled-parent",
         [&](ContainerNode& scene) {
             scene.setScaleX(2);
             scene.setScaleY(2);
             scene.setX(4);
             for (int i = 0; i < 6; ++i) {
                 square(scene, picture, static_cast<float>(i * 4), static_cast<float>(i * 3), 2, 2);
             }
         }},
        {"cached-group",
         [&](ContainerNode& scene) {
             ContainerNode* group = container(scene);
             group->setX(5);
             group->setY(7);
             for (int i = 0; i < 5; ++i) {
                 const float size = i % 2 ? 4 : 8;
                 square(*group, picture, static_cast<float>(i * 7), static_cast<float>(i * 5), size, size);
             }
             group->setCacheAsBitmap(true);
         }},
        // A cached group of a square picture is drawn from its render buffer, upside down.
        {"cached-square-group",
         [&](ContainerNode& scene) {
             ContainerNode* group = container(scene);
             group->setX(20);
             group->setY(12);
             square(*group, picture, 0, 0, 16, 16);
             square(*group, picture, 4, 4, 8, 8)->setAlpha(0.7f);
             group->setCacheAsBitmap(true);
         }},
        // Later bitmaps cover earlier ones whichever way each is drawn.
        {"order-with-triangles",
         [&](ContainerNode& scene) {
             for (int i = 0; i < 12; ++i) {
                 const float x = 4 + static_cast<float>(i * 3) + (i % 2 ? 0.5f : 0);
                 square(scene, picture, x, 8 + static_cast<float>(i), 8, i % 3 ? 8 : 4);
             }
         }},
        {"whole-texture-of-any-size",
         [&](ContainerNode& s) {
             BitmapNode* node = bitmap(s, uneven, 5, 3);
             node->setWidth(4);
             node->setHeight(4);
         }},
        // One picture many times, opaque: the points share their texture rectangle; a second
        // picture's region in the same texture, and a faded copy, in between.
        {"one-picture-many-times",
         [&](ContainerNode& scene) {
             for (int i = 0; i < 300; ++i) {
                 BitmapNode* node = square(scene, picture, static_cast<float>(i * 7 % 61),
                                           static_cast<float>(i * 13 % 59), 4, 4);
                 if (i == 150) {
                     node->setRegion(TextureRegion{16, 0, 16, 16, 0, 0, 32, 32, 16, 16, 0});
                 } else if (i == 200) {
                     node->setAlpha(0.5f);
                 }
             }
         }},
        {"random", [&](ContainerNode& scene) { randomScene(scene, picture); }},
        // Clip edges across pixels: points work the coverage out per pixel, triangles per corner.
        {"under-a-fractional-mask-rect",
         [&](ContainerNode& scene) {
             scene.setMaskRect(Rect{2.5f, 3.25f, 30, 25.5f});
             square(scene, picture, 1, 2, 8, 8);
             square(scene, picture, 20, 20, 16, 16);
             square(scene, picture, 12, 12, 4, 4);
         }},
    };
    for (const Case& c : cases) {
        expectSameAsTriangles(c.name, true, c.build);
    }
}

// Target pixels pass through clip space and back: a render target whose sides are no powers
// of two (and which is drawn upside down) leaves both ways the same.
TEST_F(PointSpriteTest, AnyTargetSize) {
    const int32_t picture = pattern();
    expectSameAsTriangles("odd-target", true, [&](ContainerNode& scene) {
        ContainerNode* group = container(scene);
        randomScene(*group, picture);
        group->setCacheAsBitmap(true);
    });
}

// Quads that must stay triangles among points go after them where nothing drawn later covers
// them, or before them where nothing drawn earlier does, so they do not cut the points into a draw
// each; one with points over it both ways has the later points drawn as triangles with it. Covered
// ones keep their place under one too large to note which pixels it covers.
TEST_F(PointSpriteTest, TrianglesAmongPointsKeepTheirOrder) {
    const int32_t picture = pattern();
    const auto read = drawToTarget(128, 128);
    struct Case {
        const char* name;
        // The triangle quad's place in its cell of 8 x 8: apart from every point, or over the
        // next cell's point (the last cell's has none over it).
        float triangleX;
        // Where a point drawn before the triangle quad goes in the cell (0: none).
        float pointBeforeX;
        bool largeLast;
        size_t mostDraws;
    };
    constexpr size_t kAny = std::numeric_limits<size_t>::max();
    for (const Case c : {Case{"triangles-apart", 3, 0, false, 2}, Case{"triangles-covered", 6, 0, false, 3},
                         Case{"triangles-between-points", 6, 7, false, 2},
                         Case{"triangles-under-a-large-one", 3, 0, true, kAny}}) {
        const size_t draws = expectSameAsTriangles(
            c.name, true,
            [&](ContainerNode& scene) {
                for (int cell = 0; cell < 15 * 15; ++cell) {
                    const auto x = static_cast<float>(cell % 15 * 8);
                    const auto y = static_cast<float>(cell / 15 * 8);
                    square(scene, picture, x, y, 2, 2);
                    if (c.pointBeforeX > 0) {
                        square(scene, picture, x + c.pointBeforeX, y + 1, 2, 2);
                    }
                    square(scene, picture, x + c.triangleX, y, 4, 3)->setAlpha(0.5f);
                }
                if (c.largeLast) {
                    // A point over it keeps it in place.
                    square(scene, picture, 10, 10, 100, 100)->setAlpha(0.5f);
                    square(scene, picture, 50, 50, 2, 2);
                }
            },
            read);
        EXPECT_LE(draws, c.mostDraws) << c.name;
    }
    renderer->activeBuffer(0, 0, 0);
}

// The benchmark's stage on whole pixels: thousands of tiny bitmaps over a target of 800 x 600,
// some of them between pixels and sampled sharply (those stay triangles) in between.
TEST_F(PointSpriteTest, ALargeStageOfTinyBitmaps) {
    const int32_t picture = pattern();
    constexpr int kWidth = 800;
    constexpr int kHeight = 600;
    const auto read = drawToTarget(kWidth, kHeight);
    expectSameAsTriangles(
        "large-stage", true,
        [&](ContainerNode& scene) {
            std::mt19937 random(11);
            for (int i = 0; i < 5000; ++i) {
                // Now and then one too large for a point, over many others.
                const float size = i % 1000 == 999 ? 100 : i % 50 == 0 ? 8 : i % 10 == 0 ? 4 : 2;
                const float nudge = i % 7 == 0 ? 0.37f : 0;
                BitmapNode* node = square(scene, picture, static_cast<float>(random() % (kWidth - 8)) + nudge,
                                          static_cast<float>(random() % (kHeight - 8)), size, size);
                node->setSmoothing(nudge == 0);
            }
        },
        read);
    renderer->activeBuffer(0, 0, 0);
}

// Stages and the most draws a frame of them takes. Ten thousand bitmaps of one picture go up and
// are drawn at once: with a threaded GL driver every further large upload of a frame would make
// the main thread run the draws queued before it. Bitmaps of 16 pixels crowding a target between
// pixels, a few with edges on pixel centres (those stay triangles) under and over many others,
// take a few draws whatever goes as points, not one each time points and triangles take turns
// (2,000 draws a frame on 10,000 of them).
TEST_F(PointSpriteTest, StagesTakeAFewDraws) {
    const int32_t picture = pattern();
    struct Case {
        const char* name;
        int width;
        int height;
        std::optional<bool> points;
        int levels;
        size_t mostDraws;
        std::function<void(ContainerNode&, int, int)> build;
    };
    const Case cases[] = {
        {"one-draw", 800, 600, true, 0, 1,
         [&](ContainerNode& scene, int, int) {
             for (int i = 0; i < 10000; ++i) {
                 square(scene, picture, static_cast<float>(i % 390 * 2), static_cast<float>(i / 390 * 2), 2, 2);
             }
         }},
        {"crowded-stage", 400, 300, std::nullopt, 2, 8,
         [&](ContainerNode& scene, int width, int height) {
             std::mt19937 random(3);
             std::uniform_real_distribution<float> fraction(0, 1);
             for (int i = 0; i < 2500; ++i) {
                 const float fx = i % 40 == 0 ? 0.5f : fraction(random);
                 const auto x = static_cast<float>(random() % static_cast<unsigned>(width - 17)) + fx;
                 const auto y = static_cast<float>(random() % static_cast<unsigned>(height - 17)) + fraction(random);
                 square(scene, picture, x, y, 16, 16);
             }
         }},
    };
    for (const Case& c : cases) {
        const auto read = drawToTarget(c.width, c.height);
        const size_t draws = expectSameAsTriangles(
            c.name, c.points, [&](ContainerNode& scene) { c.build(scene, c.width, c.height); }, read, c.levels);
        EXPECT_LE(draws, c.mostDraws) << c.name;
        renderer->activeBuffer(0, 0, 0);
    }
}

// The benchmark's stage of 2 x 2 bitmaps on whole pixels, out to every edge of the target: one
// picture many times (its points share their look), and faded, tinted and one-to-one copies
// (each point its own). On the screen and in render targets of odd sizes, whose rows run the
// other way: texture coordinates worked out from window positions stay exactly the quads'.
TEST_F(PointSpriteTest, TwoPixelStagesMatchInEveryTarget) {
    const int32_t picture = pattern();
    for (const Target target : {Target{"two-pixels-screen", kSize, kSize}, Target{"two-pixels-odd-target", 333, 187},
                                Target{"two-pixels-narrow-target", 7, 401}}) {
        for (const bool alike : {true, false}) {
            const auto read = target.width == kSize ? nullptr : drawToTarget(target.width, target.height);
            expectSameAsTriangles(
                std::string(target.name) + (alike ? "-alike" : "-mixed"), true,
                [&](ContainerNode& scene) {
                    std::mt19937 random(13);
                    const int right = target.width - 2;
                    const int bottom = target.height - 2;
                    for (int i = 0; i < 3000; ++i) {
                        const int corner = i % 500;
                        const int x = corner < 4 ? (corner % 2) * right : static_cast<int>(random() % (right + 1));
                        const int y = corner < 4 ? (corner / 2) * bottom : static_cast<int>(random() % (bottom + 1));
                        BitmapNode* node = square(scene, picture, static_cast<float>(x), static_cast<float>(y), 2, 2);
                        if (alike) {
                            continue;
                        }
                        if (i % 4 == 1) {
                            node->setAlpha(static_cast<float>(random() % 256) / 255.0f);
                        } else if (i % 4 == 2) {
                            node->setTint(0x40C0FF);
                        } else if (i % 4 == 3) {
                            node->setRegion(TextureRegion{5, 9, 2, 2, 0, 0, 32, 32, 2, 2, 0});
                            node->setSmoothing(i % 8 == 3);
                        }
                    }
                },
                read);
            renderer->activeBuffer(0, 0, 0);
        }
    }
}

// The issue's own stage: bitmaps between pixels, smoothed, each in a cell of its own so every
// pixel shows one bitmap's colour; on the screen and in an 800 x 600 render target (drawn upside
// down). Edges just clear of the pixel centres are there too.
TEST_F(PointSpriteTest, BetweenPixelsSmoothedTouchTheSamePixels) {
    const int32_t picture = pattern();
    for (const Target target : {Target{"between-pixels-screen", kSize, kSize},
                                Target{"between-pixels-large-stage", 800, 600}}) {
        const auto read = target.width == kSize ? nullptr : drawToTarget(target.width, target.height);
        constexpr int kCell = 10;
        // Just clear of a pixel centre either way, else anywhere.
        const float clear = 0.5f + 1.0f / 256 + 1.0f / 4096;
        const float edges[] = {clear, 1 - clear};
        expectSameAsTriangles(
            target.name, true,
            [&](ContainerNode& scene) {
                std::mt19937 random(5);
                std::uniform_real_distribution<float> fraction(0, 1);
                const float sizes[] = {1, 2, 2, 2, 4, 8};
                for (int y = 0; y + kCell <= target.height; y += kCell) {
                    for (int x = 0; x + kCell <= target.width; x += kCell) {
                        const unsigned kind = random() % 8;
                        const float fx = kind == 0 ? edges[random() % 2] : fraction(random);
                        const float fy = kind == 1 ? edges[random() % 2] : fraction(random);
                        const float size = sizes[random() % 6];
                        BitmapNode* node = square(scene, picture, static_cast<float>(x) + 1 + fx,
                                                  static_cast<float>(y) + 1 + fy, size, size);
                        if (kind == 2) {
                            node->setAlpha(0.6f);
                        } else if (kind == 3) {
                            node->setTint(0x40C0FF);
                        }
                    }
                }
            },
            read, 2);
        renderer->activeBuffer(0, 0, 0);
    }
}

// The walk tags the quads a point may draw as it records them, and the executor then takes their
// points from the tags without reading the quads back. Drawn from the tags and from the quads, every
// stage must give the same points and the same bytes, between pixels too: one picture many times
// out to every edge (one draw straight from the tags), between pixels with edges near the pixel
// centres and near the target's sides, looks and colours changing from bitmap to bitmap, sharp
// bitmaps between pixels, and stages longer than one upload range and than one recording.
TEST_F(PointSpriteTest, PointsFromTheWalksTagsMatchPointsReadFromTheQuads) {
    const int32_t picture = pattern();
    struct Case {
        const char* name;
        int width;
        int height;
        int count;
        // Every point from the tags (else some at least).
        bool allTagged;
        std::function<void(BitmapNode&, int, std::mt19937&)> vary;
    };
    const auto noChange = [](BitmapNode&, int, std::mt19937&) {};
    const Case cases[] = {
        {"tags-one-look-screen", kSize, kSize, 2000, true, noChange},
        {"tags-one-look-odd-target", 333, 187, 3000, true, noChange},
        {"tags-between-pixels", 200, 150, 3000, false,
         [](BitmapNode& node, int i, std::mt19937& random) {
             std::uniform_real_distribution<float> fraction(0, 1);
             // A few edges just off a pixel centre, and a few just inside and just outside the
             // target's sides.
             const float fx = i % 17 == 0 ? 0.5f - 1.0f / 2048 : fraction(random);
             const float fy = i % 23 == 0 ? 0.5f + 1.0f / 300 : fraction(random);
             const float sides[] = {1.0f / 128, -1.0f / 128, 198 - 1.0f / 128, 198 + 1.0f / 128};
             node.setX(i % 11 == 0 ? sides[i / 11 % 4] : std::floor(node.x()) + fx);
             node.setY(i % 31 == 0 ? sides[i / 31 % 2] : std::floor(node.y()) + fy);
         }},
        {"tags-mixed-looks", 200, 150, 3000, false,
         [](BitmapNode& node, int i, std::mt19937& random) {
             if (i % 5 == 1) {
                 node.setRegion(TextureRegion{8, 4, 2, 2, 0, 0, 32, 32, 2, 2, 0});
             } else if (i % 5 == 2) {
                 node.setAlpha(static_cast<float>(random() % 256) / 255.0f);
             } else if (i % 5 == 3) {
                 node.setX(node.x() + 0.3f);
                 node.setSmoothing(i % 2 == 0);
             } else if (i % 5 == 4) {
                 node.setWidth(4);
                 node.setHeight(4);
             }
         }},
        // Past 16,383 quads a second upload range begins; past twice that a second recording.
        {"tags-two-ranges", 400, 300, 20000, true, noChange},
        {"tags-two-recordings", 400, 300, 36000, true, noChange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oskit::gl::Image shots[2];
        size_t points[2] = {};
        size_t tagged[2] = {};
        for (const bool tags : {true, false}) {
            renderer->setPointTagsUsed(tags);
            const auto read = c.width == kSize ? nullptr : drawToTarget(c.width, c.height);
            ContainerNode* scene = container(*stage);
            std::mt19937 random(21);
            for (int i = 0; i < c.count; ++i) {
                BitmapNode* node =
                    square(*scene, picture, static_cast<float>(random() % static_cast<unsigned>(c.width - 1)),
                           static_cast<float>(random() % static_cast<unsigned>(c.height - 1)), 2, 2);
                c.vary(*node, i, random);
            }
            render();
            points[tags ? 0 : 1] = renderer->pointQuads();
            tagged[tags ? 0 : 1] = renderer->taggedPointQuads();
            shots[tags ? 0 : 1] = read ? read() : screen();
            stage->removeChild(*scene);
            renderer->activeBuffer(0, 0, 0);
        }
        renderer->setPointTagsUsed(true);
        EXPECT_GT(points[0], 0u);
        EXPECT_EQ(points[0], points[1]);
        EXPECT_EQ(tagged[1], 0u);
        if (c.allTagged) {
            EXPECT_EQ(tagged[0], points[0]);
        } else {
            EXPECT_GT(tagged[0], 0u);
        }
        ASSERT_EQ(shots[0].width, shots[1].width);
        ASSERT_EQ(shots[0].height, shots[1].height);
        EXPECT_GT(webgltest::distinctColours(shots[0]), 1u) << "drew nothing";
        int differing = 0;
        for (int y = 0; y < shots[0].height; ++y) {
            for (int x = 0; x < shots[0].width; ++x) {
                if (shots[0].pixel(x, y) != shots[1].pixel(x, y) && ++differing <= 5) {
                    ADD_FAILURE() << "at " << x << "," << y << ": from tags " << text(shots[0].pixel(x, y))
                                  << ", from quads " << text(shots[1].pixel(x, y));
                }
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

// A canvas scaled onto the screen scales the triangles; points would keep their size.
TEST_F(PointSpriteTest, AScaledScreenKeepsTriangles) {
    const int32_t picture = pattern();
    TavixNative::nrResize(50, 58);
    expectSameAsTriangles("scaled-screen", false, [&](ContainerNode& scene) { randomScene(scene, picture); });
}

// The points' scratch outlives a frame and is not cleared between draws: after a frame of many
// points of many looks, a draw of fewer points among triangles draws its own points alone.
TEST_F(PointSpriteTest, FewerPointsAfterMoreDrawOnlyTheirOwn) {
    const int32_t picture = pattern();
    ContainerNode* crowd = container(*stage);
    std::mt19937 random(3);
    for (int i = 0; i < 3000; ++i) {
        BitmapNode* node = square(*crowd, picture, static_cast<float>(random() % (kSize - 2)),
                                  static_cast<float>(random() % (kSize - 2)), 2, 2);
        node->setAlpha(static_cast<float>(random() % 200 + 40) / 255.0f);
    }
    render();
    EXPECT_GT(renderer->pointQuads(), 2000u);
    stage->removeChild(*crowd);
    expectSameAsTriangles("after-more-points", true, [&](ContainerNode& scene) {
        for (int cell = 0; cell < 7 * 7; ++cell) {
            const auto x = static_cast<float>(cell % 7 * 9);
            const auto y = static_cast<float>(cell / 7 * 9);
            square(scene, picture, x, y, 2, 2);
            square(scene, picture, x + 1, y + 3, 4, 3)->setAlpha(0.5f);
        }
    });
}

// Quads a point would draw differently stay triangles.
TEST_F(PointSpriteTest, OtherQuadsStayTriangles) {
    const int32_t picture = pattern();
    struct Case {
        const char* name;
        std::function<void(ContainerNode&)> build;
    };
    const Case cases[] = {
        {"fractional", [&](ContainerNode& s) { square(s, picture, 10.5f, 10.25f, 4, 4); }},
        // An edge within a rounding of a pixel centre may touch it one way and not the other.
        {"near-pixel-centres",
         [&](ContainerNode& s) {
             square(s, picture, 10.5f + 1.0f / 1024, 10.25f, 2, 2);
             square(s, picture, 20.25f, 10.5f - 1.0f / 1024, 2, 2);
             square(s, picture, 30.5f - 1.0f / 300, 30.5f + 1.0f / 300, 4, 4);
         }},
        // Sampled sharply, a coordinate rounded differently between pixels picks another texel.
        {"sharp-between-pixels",
         [&](ContainerNode& s) {
             square(s, picture, 10.3f, 10.7f, 2, 2)->setSmoothing(false);
             square(s, picture, 20.1f, 30.9f, 8, 8)->setSmoothing(false);
         }},
        {"not-square", [&](ContainerNode& s) { square(s, picture, 10, 10, 4, 3); }},
        {"fractional-size", [&](ContainerNode& s) { square(s, picture, 10, 10, 2.5f, 2.5f); }},
        {"rotated",
         [&](ContainerNode& s) {
             BitmapNode* node = square(s, picture, 20, 10, 8, 8);
             node->setRotation(90);
         }},
        // Texture coordinates too fine for both ways to work them out exactly alike.
        {"odd-sizes",
         [&](ContainerNode& s) {
             square(s, picture, 2, 2, 3, 3);
             square(s, picture, 10, 2, 5, 5);
             square(s, picture, 20, 2, 13, 13)->setAlpha(0.6f);
             square(s, picture, 40, 2, 6, 6)->setSmoothing(false);
         }},
        {"turned-region",
         [&](ContainerNode& s) {
             BitmapNode* node = bitmap(s, picture, 32, 32);
             node->setRegion(TextureRegion{0, 0, 8, 8, 0, 0, 32, 32, 8, 8, 1});
             node->setX(12);
             node->setY(12);
         }},
        {"off-the-edge",
         [&](ContainerNode& s) {
             square(s, picture, -2, 10, 8, 8);
             square(s, picture, 60, 60, 8, 8);
         }},
        {"scroll-rect",
         [&](ContainerNode& s) {
             s.setScrollRect(Rect{0, 0, 20, 20});
             square(s, picture, 4, 4, 8, 8);
         }},
        {"mask-rect",
         [&](ContainerNode& s) {
             s.setMaskRect(Rect{2, 2, 7, 7});
             square(s, picture, 4, 4, 8, 8);
         }},
    };
    for (const Case& c : cases) {
        expectSameAsTriangles(c.name, false, c.build);
    }
}

}  // namespace
}  // namespace tavix::displaylisttest
