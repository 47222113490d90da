/*
 * Checks how the vector context builds gradient textures and paints, how it maps composite
 * operations to blend factors, and how its save/restore stack behaves. `gradientTexels` turns
 * colour stops into a strip of 1024 RGBA texels, and the `texel` helper reads single texels from
 * it. Tests that need a context go through `RecordingRenderer`, so no GL is involved. They read
 * texture uploads, deletions, flushes, clip resets and draws back from the recording back end's
 * public vectors and counters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/render/vector/GradientTexels.h"
#include "tests/runtime/render/vector/RecordingBackend.h"

namespace tavix {
namespace {

using vectortest::RecordingRenderer;

constexpr VectorColor kRed{1, 0, 0, 1};
constexpr VectorColor kGradientAndStateBlue{0, 0, 1, 1};

// Returns the four channel bytes of texel `index` as ints so they compare against array literals;
// each texel takes four bytes, and the caller must keep `index` below a quarter of the size.
std::array<int, 4> texel(const std::vector<uint8_t>& texels, int index) {
    const uint8_t* t = &texels[static_cast<size_t>(index) * 4];
    return {t[0], t[1], t[2], t[3]};
}

TEST(VectorGradient, TexelsInterpolateBetweenStops) {
    const auto texels = gradientTexels({{0, kRed}, {1, kGradientAndStateBlue}});
    ASSERT_EQ(texels.size(), 1024u * 4);
    EXPECT_EQ(texel(texels, 0), (std::array<int, 4>{255, 0, 0, 255}));
    // The expected values fit a position of index/1024 with truncation: 512/1024 = 0.5 gives
    // 127.5, so 127 in red and blue, and 1023/1024 gives 254.75, so 254 rather than 255.
    EXPECT_EQ(texel(texels, 512), (std::array<int, 4>{127, 0, 127, 255}));
    EXPECT_EQ(texel(texels, 1023), (std::array<int, 4>{0, 0, 254, 255}));
}

TEST(VectorGradient, TexelsOutsideTheStopsTakeTheEndColours) {
    const auto texels = gradientTexels({{0.25f, kRed}, {0.75f, kGradientAndStateBlue}});
    EXPECT_EQ(texel(texels, 0), (std::array<int, 4>{255, 0, 0, 255}));
    // With stops at 0.25 and 0.75, texel 255 (255/1024 < 0.25) still lies before the first stop
    // and takes its colour unblended, while 800/1024 is about 0.78, past the last stop.
    EXPECT_EQ(texel(texels, 255), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(texel(texels, 800), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(texel(texels, 1023), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST(VectorGradient, StopsAreSortedByOffset) {
    const auto sorted = gradientTexels({{0, kRed}, {1, kGradientAndStateBlue}});
    // Stop order as given must not matter; both lists must yield byte-identical strips.
    const auto unsorted = gradientTexels({{1, kGradientAndStateBlue}, {0, kRed}});
    EXPECT_EQ(sorted, unsorted);
}

TEST(VectorGradient, NoStopsIsTransparent) {
    const auto texels = gradientTexels({});
    // With no stops, every channel is zero; texel 300 stands for any index.
    EXPECT_EQ(texel(texels, 300), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(VectorGradient, BufferFromScriptIsReadWithinItsLength) {
    RecordingRenderer r;
    // Linear header (0, 0, 100, 0), one stop, then three stray bytes that are no whole stop.
    std::vector<uint8_t> bytes(16 + 8 + 3, 0);
    const float header[4] = {0, 0, 100, 0};
    std::memcpy(bytes.data(), header, 16);
    const float offset = 0.5f;
    // The colour is copied as raw bytes, so the texel read back depends on the byte order in which
    // `gradientPaint` unpacks it.
    const uint32_t colour = 0x00FF00FF;
    std::memcpy(bytes.data() + 16, &offset, 4);
    std::memcpy(bytes.data() + 20, &colour, 4);
    // The first argument picks the gradient kind, 0 for linear and 1 for radial; the length is 27
    // bytes, so one whole 8-byte stop fits after the 16-byte header and the 3 trailing bytes must
    // be ignored.
    const auto paint = r->gradientPaint(0, bytes.data(), bytes.size());
    ASSERT_TRUE(paint.has_value());
    EXPECT_NE(paint->image, 0);
    ASSERT_EQ(r.backend->textureData.size(), 1u);
    // A single stop fills the whole strip with its colour, so texel 0 is that stop's colour.
    EXPECT_EQ(texel(r.backend->textureData[0], 0), (std::array<int, 4>{0, 255, 0, 255}));

    EXPECT_FALSE(r->gradientPaint(0, bytes.data(), 15).has_value()) << "shorter than the linear header";
    // 23 bytes would cover the linear header and most of a stop, but must be rejected for kind 1.
    EXPECT_FALSE(r->gradientPaint(1, bytes.data(), 23).has_value()) << "shorter than the radial header";
}

TEST(VectorGradient, LinearPaintMapsTheGradientLineOntoTheTexture) {
    RecordingRenderer r;
    // A vertical gradient: the texture coordinate runs along y.
    const VectorPaint paint = r->linearGradient({{0, kRed}, {1, kGradientAndStateBlue}}, 10, 20, 10, 220);
    // The paint transform maps texture space onto the canvas, so its inverse takes a canvas point
    // to u along the gradient line: (10,20) gives 0, and (10,120), 100 of the line's 200 units
    // along, gives 0.5.
    const Transform2D inverse = paint.transform.inverse();
    float u, v;
    inverse.apply(10, 20, u, v);
    EXPECT_NEAR(u, 0, 1e-5f);
    inverse.apply(10, 120, u, v);
    EXPECT_NEAR(u, 0.5f, 1e-5f);
    inverse.apply(300, 220, u, v);
    EXPECT_NEAR(u, 1, 1e-5f) << "points beside the line read their projection";

    // Start equals end, so the line has zero length; the result must have an inner colour with
    // zero alpha.
    const VectorPaint none = r->linearGradient({{0, kRed}}, 5, 5, 5, 5);
    EXPECT_EQ(none.inner.a, 0) << "a gradient of no length paints nothing";
}

// A fill queued with the first gradient must still find its texture when the frame is drawn.
// Replacing the gradient therefore defers deleting the old texture until endFrame, and
// `deletedAtFlush[0] == 0` shows the delete came after the flush.
TEST(VectorGradient, SecondGradientKeepsTheFirstTextureUntilTheFrameIsDrawn) {
    RecordingRenderer r;
    const VectorPaint first = r->linearGradient({{0, kRed}, {1, kGradientAndStateBlue}}, 0, 0, 100, 0);
    r->fillPaint(first);
    r->fillRect(0, 0, 50, 50);
    r->linearGradient({{0, kGradientAndStateBlue}, {1, kRed}}, 0, 0, 100, 0);
    EXPECT_TRUE(r.backend->deletedTextures.empty()) << "the queued fill still draws with the first texture";
    r->endFrame(false);
    ASSERT_EQ(r.backend->deletedAtFlush.size(), 1u);
    EXPECT_EQ(r.backend->deletedAtFlush[0], 0) << "nothing was deleted before the flush";
    ASSERT_EQ(r.backend->deletedTextures.size(), 1u);
    EXPECT_EQ(r.backend->deletedTextures[0], first.image);
}

// The operations that leave nothing where the source is transparent are marked as clearing the
// canvas outside the shape; blend modes draw with source-over's factors and name their mode.
TEST(VectorState, CompositeOperationsMapToBlendFactors) {
    // One expected mapping: the source and destination factors (used for both colour and alpha, as
    // the constructor call below repeats them), whether the canvas outside the shape is cleared,
    // and the blend mode number.
    struct Row {
        int index;
        int source;
        int destination;
        bool clearsOutside;
        int blendMode;
    };
    // Indices 11 through 25 give blend mode index − 10 (11 → 1, 25 → 15) with source-over factors;
    // index 26 and kReplaceWhereDrawn give one/zero without clearing outside.
    const Row rows[] = {
        {0, BlendOne, BlendOneMinusSrcAlpha, false, 0},
        {1, BlendDstAlpha, BlendZero, true, 0},
        {2, BlendOneMinusDstAlpha, BlendZero, true, 0},
        {3, BlendDstAlpha, BlendOneMinusSrcAlpha, false, 0},
        {4, BlendOneMinusDstAlpha, BlendOne, false, 0},
        {5, BlendZero, BlendSrcAlpha, true, 0},
        {6, BlendZero, BlendOneMinusSrcAlpha, false, 0},
        {7, BlendOneMinusDstAlpha, BlendSrcAlpha, true, 0},
        {8, BlendOne, BlendOne, false, 0},
        {9, BlendOne, BlendZero, true, 0},
        {10, BlendOneMinusDstAlpha, BlendOneMinusSrcAlpha, false, 0},
        {11, BlendOne, BlendOneMinusSrcAlpha, false, 1},
        {25, BlendOne, BlendOneMinusSrcAlpha, false, 15},
        {26, BlendOne, BlendZero, false, 0},
        {CompositeState::kReplaceWhereDrawn, BlendOne, BlendZero, false, 0},
    };
    for (const Row& row : rows) {
        const CompositeState state = CompositeState::forOperation(row.index);
        EXPECT_EQ(state, (CompositeState{row.source, row.destination, row.source, row.destination,
                                         row.clearsOutside, row.blendMode}))
            << "index " << row.index;
    }
}

// Forty saves must stop at kMostStates, and forty restores must stop at one state, so restore on
// the base state does nothing.
TEST(VectorState, StackHoldsAtMostThirtyTwoStates) {
    RecordingRenderer r;
    for (int i = 0; i < 40; ++i) {
        r->save();
    }
    EXPECT_EQ(r->stateCount(), VectorContext::kMostStates);
    for (int i = 0; i < 40; ++i) {
        r->restore();
    }
    EXPECT_EQ(r->stateCount(), 1) << "the last state is never dropped";
}

// The translate and the blue fill happen after save, so restore must undo both and leave the
// identity transform and the red fill.
TEST(VectorState, RestoreBringsBackTheSavedTransformAndPaint) {
    RecordingRenderer r;
    r->fillColor(kRed);
    r->save();
    r->translate(5, 5);
    r->fillColor(kGradientAndStateBlue);
    r->restore();
    EXPECT_EQ(r->currentTransform(), Transform2D::identity());
    EXPECT_EQ(r->currentFillPaint().inner, kRed);
}

// The clip belongs to the state saved before it. The inner save/restore must not reset it, and
// only the outer restore calls the back end's resetClip once.
TEST(VectorState, ClipEndsWithTheStateThatMadeIt) {
    RecordingRenderer r;
    r->save();
    r->rect(0, 0, 10, 10);
    r->clip();
    r->save();
    r->translate(1, 1);
    r->restore();
    EXPECT_EQ(r.backend->resetClips, 0) << "restoring a state saved after the clip keeps it";
    r->restore();
    EXPECT_EQ(r.backend->resetClips, 1);
}

// beginFrame must reset the fill paint to opaque white and the stroke width to 1, whatever the
// previous frame left.
TEST(VectorState, FrameBeginResetsStyles) {
    RecordingRenderer r;
    r->fillColor(kRed);
    r->strokeWidth(7);
    r->endFrame(false);
    r->beginFrame(400, 300, 1);
    EXPECT_EQ(r->currentFillPaint().inner, (VectorColor{1, 1, 1, 1}));
    EXPECT_EQ(r->strokeWidth(), 1.0f);
}

// A queued command that draws nothing, whose tinted() answers with the flag given at construction;
// it lets the test choose how `text` colours the draw.
struct NoDraw : QueuedDrawCommand {
    explicit NoDraw(bool tint) : tint(tint) {}
    void draw(QuadTarget&) override {}
    bool tinted() const override { return tint; }
    bool tint;
};

// Global alpha 0.5 with a fill alpha of 0.5: the image draw gets alpha 0.5, so the fill colour
// plays no part. Both text draws get 0.8 × 0.5 = 0.4, in white when untinted and in the given
// green when tinted.
TEST(VectorState, ImagesIgnoreTheFillColourAndTextTakesItsOwnWithTheGlobalAlpha) {
    RecordingRenderer r;
    r->fillColor({1, 0, 0, 0.5f});
    r->globalAlpha(0.5f);
    r->image(nullptr);
    r->text(std::make_unique<NoDraw>(false), {0, 1, 0, 0.8f});
    r->text(std::make_unique<NoDraw>(true), {0, 1, 0, 0.8f});
    ASSERT_EQ(r.backend->draws.size(), 3u);
    EXPECT_FLOAT_EQ(r.backend->draws[0].paint.inner.a, 0.5f);
    EXPECT_EQ(r.backend->draws[1].paint.inner, (VectorColor{1, 1, 1, 0.4f})) << "its own colours";
    EXPECT_EQ(r.backend->draws[2].paint.inner, (VectorColor{0, 1, 0, 0.4f})) << "tinted";
}

}  // namespace
}  // namespace tavix
