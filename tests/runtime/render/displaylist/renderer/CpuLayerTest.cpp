// Runs of tiny bitmaps composed on the CPU into a layer GL copies from memory: every scene is
// drawn on llvmpipe both ways, through the layer and as GL's two triangles a quad, for a few
// frames with the bitmaps moved in between (the layers are cleared and used in turn). The screens
// must touch the same pixels, with colours a rounding apart.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/runtime/render/displaylist/renderer/RendererGLFixture.h"

namespace tavix::displaylisttest {
namespace {

class CpuLayerTest : public RendererGLTest {
protected:
    // A 32 x 32 picture with no two texels alike and an uneven alpha, so a texel taken from the
    // wrong place or a flipped axis shows; a transparent rim, as the benchmark's disc has.
    int32_t pattern() {
        return imageData(32, 32, [](int x, int y) {
            if (x == 0 || y == 31) {
                return Pixel{0, 0, 0, 0};
            }
            return Pixel{static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8),
                         static_cast<uint8_t>((x ^ y) * 8 + 3), static_cast<uint8_t>(255 - (x + y) * 3)};
        });
    }
    BitmapNode* square(ContainerNode& parent, int32_t data, float x, float y, float size) {
        BitmapNode* node = bitmap(parent, data, 32, 32);
        node->setX(x);
        node->setY(y);
        node->setWidth(size);
        node->setHeight(size);
        return node;
    }

    // The scene `build` makes, drawn for `frames` frames with `move(frame)` between them, through
    // the layer and through GL; the last screens must touch the same pixels with channels at most
    // `levels` apart, and the layer be used exactly when `expectLayer`.
    void expectSameAsGL(const std::string& name, bool expectLayer,
                        const std::function<void(ContainerNode&)>& build,
                        const std::function<void(int)>& move = nullptr, int frames = 3, int levels = 2) {
        SCOPED_TRACE(name);
        oskit::gl::Image shots[2];
        size_t composed[2] = {};
        for (int way = 0; way < 2; ++way) {
            renderer->setCpuLayerEnabled(way == 0);
            renderer->setPointSpritesEnabled(way == 0);
            ContainerNode* scene = container(*stage);
            build(*scene);
            for (int frame = 0; frame < frames; ++frame) {
                if (frame > 0 && move) {
                    move(frame);
                }
                render();
                composed[way] += renderer->layerQuads();
            }
            shots[way] = screen();
            stage->removeChild(*scene);
        }
        renderer->setCpuLayerEnabled(true);
        renderer->setPointSpritesEnabled(true);
        writePng(std::filesystem::current_path() / ("displaylist-layer-" + name + ".png"), shots[0]);
        writePng(std::filesystem::current_path() / ("displaylist-gl-" + name + ".png"), shots[1]);
        EXPECT_EQ(composed[1], 0u);
        EXPECT_EQ(composed[0] > 0, expectLayer) << composed[0] << " quads composed";
        EXPECT_GT(webgltest::distinctColours(shots[1]), 1u) << "drew nothing";
        int differing = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const Pixel layer = shots[0].pixel(x, y);
                const Pixel gl = shots[1].pixel(x, y);
                if ((layer == Pixel{}) != (gl == Pixel{}) || !near(layer, gl, levels)) {
                    if (++differing <= 5) {
                        ADD_FAILURE()
                            << "at " << x << "," << y << ": layer " << text(layer) << ", GL " << text(gl);
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0);
    }

    // Bitmaps placed by `place(i)` (x, y, size), `count` of them; every seventh faded, every
    // eleventh tinted, every thirteenth turned, every seventeenth scaled.
    std::vector<BitmapNode*> stageOf(ContainerNode& scene, int32_t picture, int count,
                                     const std::function<std::array<float, 3>(int)>& place) {
        std::vector<BitmapNode*> nodes;
        for (int i = 0; i < count; ++i) {
            const std::array<float, 3> at = place(i);
            BitmapNode* node = square(scene, picture, at[0], at[1], at[2]);
            if (i % 7 == 0) {
                node->setAlpha(static_cast<float>(i % 256) / 255.0f);
            }
            if (i % 11 == 0) {
                node->setTint(0x40C0FF);
            }
            if (i % 13 == 0) {
                node->setRotation(static_cast<float>(i % 360));
            }
            if (i % 17 == 0) {
                node->setScaleX(1.5f);
                node->setScaleY(0.75f);
            }
            nodes.push_back(node);
        }
        return nodes;
    }
};

TEST_F(CpuLayerTest, IsOnOnLlvmpipe) {
    EXPECT_TRUE(renderer->cpuLayerEnabled());
}

// The benchmark's stage in small: hundreds of tiny bitmaps between pixels, overlapping, faded,
// tinted, turned and scaled, moving every frame; on whole pixels, and with edges on pixel centres
// (GL's fill rule decides those pixels) and just beside them.
TEST_F(CpuLayerTest, TinyBitmapsMatchGL) {
    const int32_t picture = pattern();
    struct Case {
        const char* name;
        // Where a position's fraction of a pixel goes: anywhere, none, a half, just off a half.
        std::function<float(float)> snap;
    };
    const Case cases[] = {
        {"between-pixels", [](float v) { return v; }},
        {"whole-pixels", [](float v) { return std::floor(v); }},
        {"on-pixel-centres", [](float v) { return std::floor(v) + 0.5f; }},
        {"beside-pixel-centres",
         [](float v) { return std::floor(v) + (v - std::floor(v) < 0.5f ? 0.499f : 0.5f + 1.0f / 512); }},
    };
    for (const Case& c : cases) {
        std::vector<BitmapNode*> nodes;
        std::mt19937 random(3);
        std::uniform_real_distribution<float> where(-2, kSize);
        const float sizes[] = {1, 2, 2, 2, 3, 4, 6};
        std::vector<std::array<float, 4>> motion;
        expectSameAsGL(
            c.name, true,
            [&](ContainerNode& scene) {
                motion.clear();
                random.seed(3);
                nodes = stageOf(scene, picture, 700, [&](int) {
                    const float size = sizes[random() % 7];
                    const std::array<float, 3> at{c.snap(where(random)), c.snap(where(random)), size};
                    motion.push_back({at[0], at[1], static_cast<float>(random() % 9) - 4.0f,
                                      static_cast<float>(random() % 9) - 4.0f});
                    return at;
                });
            },
            [&](int frame) {
                for (size_t i = 0; i < nodes.size(); ++i) {
                    const std::array<float, 4>& m = motion[i];
                    nodes[i]->setX(c.snap(m[0] + m[2] * static_cast<float>(frame) * 0.37f));
                    nodes[i]->setY(c.snap(m[1] + m[3] * static_cast<float>(frame) * 0.29f));
                }
            });
    }
}

// Bitmaps the layer does not take keep their place among those it does: the run is drawn before
// them, and those after them (a second run in the frame too) go through GL.
TEST_F(CpuLayerTest, OtherDrawsKeepTheirOrder) {
    const int32_t picture = pattern();
    const int32_t other = solidImage(4, 4, Pixel{200, 40, 40, 255});
    expectSameAsGL("mixed-order", true, [&](ContainerNode& scene) {
        std::mt19937 random(9);
        for (int i = 0; i < 900; ++i) {
            const auto x = static_cast<float>(random() % 640) / 10.0f;
            const auto y = static_cast<float>(random() % 640) / 10.0f;
            if (i == 300) {
                // Another picture, too large for the layer, over the first run.
                BitmapNode* large = bitmap(scene, other, 4, 4);
                large->setX(8);
                large->setY(8);
                large->setWidth(40);
                large->setHeight(40);
                large->setAlpha(0.5f);
            } else if (i > 300 && i % 97 == 0) {
                square(scene, picture, x, y, 3)->setSmoothing(false);  // sharp: GL's
            } else if (i > 300 && i % 89 == 0) {
                bitmap(scene, other, 4, 4)->setX(x);
            } else {
                square(scene, picture, x, y, 2);
            }
        }
    });
}

// Too few bitmaps for a layer, a run after another draw, a render target, a canvas scaled onto
// the screen: GL draws.
TEST_F(CpuLayerTest, GLDrawsWhereTheLayerDoesNotPay) {
    const int32_t picture = pattern();
    expectSameAsGL("few", false, [&](ContainerNode& scene) {
        for (int i = 0; i < 100; ++i) {
            square(scene, picture, static_cast<float>(i % 10) * 6.3f, static_cast<float>(i / 10) * 6.1f, 2);
        }
    });
    expectSameAsGL("cached-group", false, [&](ContainerNode& scene) {
        ContainerNode* group = container(scene);
        for (int i = 0; i < 400; ++i) {
            square(*group, picture, static_cast<float>(i % 20) * 3.1f, static_cast<float>(i / 20) * 3.2f, 2);
        }
        group->setCacheAsBitmap(true);
    });
    // The layer is copied onto the screen, which is the picture only over a screen just cleared.
    expectSameAsGL("after-another-draw", false, [&](ContainerNode& scene) {
        square(scene, solidImage(4, 4, Pixel{40, 200, 40, 255}), 10, 10, 30)->setAlpha(0.5f);
        for (int i = 0; i < 400; ++i) {
            square(scene, picture, static_cast<float>(i % 20) * 3.1f, static_cast<float>(i / 20) * 3.2f, 2);
        }
    });
    TavixNative::nrResize(50, 58);
    expectSameAsGL("scaled-screen", false, [&](ContainerNode& scene) {
        for (int i = 0; i < 400; ++i) {
            square(scene, picture, static_cast<float>(i % 20) * 2.4f, static_cast<float>(i / 20) * 2.8f, 2);
        }
    });
}

}  // namespace
}  // namespace tavix::displaylisttest
