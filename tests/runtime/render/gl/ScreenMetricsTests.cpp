/*
 * Checks ScreenMetrics, whose state is static and shared: the view, canvas, style, position and
 * transform setters feed derived getters for the canvas style size, scale and offset. The tables
 * reset before each row and then run its setup, so the order of setter calls inside a setup is
 * part of what is checked. Further tests cover the offset of the canvas lower edge from the screen
 * bottom, what reset restores, and how a rotating transform stores nothing but leaves a letterbox
 * request for the next runMainCallbacks pass.
 */
#include "runtime/render/gl/ScreenMetrics.h"

#include "runtime/core/AsyncTaskSystem.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tavix {
namespace {

class ScreenMetricsTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps one test's sizes, style and rotation target out of the next
    // one.
    void SetUp() override { ScreenMetrics::reset(nullptr); }
    void TearDown() override { ScreenMetrics::reset(nullptr); }
};

// A phone held upright: 320 × 568 points, 640 × 1136 pixels.
void retinaPortrait() {
    ScreenMetrics::setView(320, 568, 640, 1136, 2.0f);
}

// Sets the width before the height; as the table rows show, the first canvas size also becomes the
// style when no style was set.
void canvas(int width, int height) {
    ScreenMetrics::setCanvasWidth(width);
    ScreenMetrics::setCanvasHeight(height);
}

void style(int width, int height) {
    ScreenMetrics::setCanvasStyleWidth(width);
    ScreenMetrics::setCanvasStyleHeight(height);
}

void transform(float a, float b, float c, float d, float tx, float ty) {
    ScreenMetrics::setCanvasStyleTransform(a, b, c, d, tx, ty);
}

// One table row: a setup run after a reset, then the style size, scale and offset it must yield.
struct MetricsCase {
    const char* name;
    void (*setup)();
    float styleWidth;
    float styleHeight;
    float scaleX;
    float scaleY;
    float offsetX;
    float offsetY;
};

// The rows bear out scale = style size × device pixel ratio ÷ canvas size and offset = style
// position × ratio. With ratio 3, canvas 640 and style 320, the scale is 320 × 3 ÷ 640 = 1.5, and
// left 10 gives 30. An unset style counts as the canvas size, so a canvas never sized shows 300 ×
// 2 ÷ 300 = 2. Without setView the offset stays 0 even with left 10.
TEST_F(ScreenMetricsTest, DerivedScaleOffsetAndStyleFollowTheFormulas) {
    // clang-format off
    const std::vector<MetricsCase> cases = {
        {"canvas fills the view", [] { retinaPortrait(); canvas(640, 1136); style(320, 568); },
         320, 568, 1.0f, 1.0f, 0, 0},
        {"half style width", [] { retinaPortrait(); canvas(640, 1136); style(160, 568); },
         160, 568, 0.5f, 1.0f, 0, 0},
        {"canvas half as wide", [] { retinaPortrait(); style(320, 568); canvas(320, 1136); },
         320, 568, 2.0f, 1.0f, 0, 0},
        {"style follows the first canvas size only",
         [] { ScreenMetrics::setView(375, 667, 750, 1334, 2.0f); canvas(375, 667); canvas(750, 667); },
         375, 667, 1.0f, 2.0f, 0, 0},
        {"style position moves the origin",
         [] { ScreenMetrics::setView(320, 480, 960, 1440, 3.0f); canvas(640, 960); style(320, 480);
              ScreenMetrics::setCanvasStyleLeft(10); ScreenMetrics::setCanvasStyleTop(20); },
         320, 480, 1.5f, 1.5f, 30, 60},
        {"landscape view",
         [] { ScreenMetrics::setView(568, 320, 1136, 640, 2.0f); canvas(1136, 640); style(568, 320); },
         568, 320, 1.0f, 1.0f, 0, 0},
        {"negative style size stored as absolute",
         [] { retinaPortrait(); canvas(640, 1136); style(-200, -568); },
         200, 568, 0.625f, 1.0f, 0, 0},
        {"scale transform doubles the style and moves the origin",
         [] { retinaPortrait(); canvas(320, 568); transform(2, 0, 0, 2, 5, 7); },
         640, 1136, 4.0f, 4.0f, 10, 14},
        {"canvas size after a transform goes through it",
         [] { retinaPortrait(); canvas(320, 568); transform(2, 0, 0, 0.5f, 0, 0); canvas(100, 200); },
         200, 100, 4.0f, 1.0f, 0, 0},
        {"mirror transform gives a negative style",
         [] { retinaPortrait(); canvas(320, 568); transform(-1, 0, 0, 1, 320, 0); },
         -320, 568, -2.0f, 2.0f, 640, 0},
        {"unset canvas is 300 x 150", [] { retinaPortrait(); style(100, 50); },
         100, 50, 2.0f / 3.0f, 2.0f / 3.0f, 0, 0},
        {"canvas never sized shows at 300 x 150", [] { retinaPortrait(); },
         0, 0, 2.0f, 2.0f, 0, 0},
        {"a new main canvas's own size replaces the earlier one's; the style stays",
         [] { retinaPortrait(); canvas(640, 1136); ScreenMetrics::setCanvasStartSize(300, 150); },
         640, 1136, 640.0f / 300.0f * 2.0f, 1136.0f / 150.0f * 2.0f, 0, 0},
        {"a start size does not become the style",
         [] { retinaPortrait(); ScreenMetrics::setCanvasStartSize(300, 150); canvas(640, 1136); },
         640, 1136, 2.0f, 2.0f, 0, 0},
        {"width only: the height stays 150 and shows at that size",
         [] { retinaPortrait(); ScreenMetrics::setCanvasWidth(640); },
         640, 0, 2.0f, 2.0f, 0, 0},
        {"zero canvas leaves the scale at one",
         [] { retinaPortrait(); ScreenMetrics::setCanvasWidth(0); ScreenMetrics::setCanvasStyleWidth(320);
              // Width 0 would divide the scale by zero; the row expects 1 there, while the offset
              // still doubles 16 to 32.
              ScreenMetrics::setCanvasStyleLeft(16); },
         320, 0, 1.0f, 1.0f, 32, 0},
        {"no view yet leaves the scale at one",
         [] { canvas(640, 1136); ScreenMetrics::setCanvasStyleLeft(10); },
         640, 1136, 1.0f, 1.0f, 0, 0},
        {"huge transform saturates the style",
         [] { retinaPortrait(); canvas(320, 568); transform(1e30f, 0, 0, -1e30f, 0, 0); },
         2147483647.0f, -2147483648.0f, 13421772.8f, -7561562.14f, 0, 0},
    };
    // clang-format on
    for (const MetricsCase& row : cases) {
        // Labels each failure with its row name, since all rows share one loop.
        SCOPED_TRACE(row.name);
        // All rows run in one test body, so each reset clears the previous row's canvas, style and
        // transform mark.
        ScreenMetrics::reset(nullptr);
        row.setup();
        // In the saturating row the style is clamped to the int range, so the scale is 2147483647
        // × 2 ÷ 320 = 13421772.8.
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasStyleWidth(), row.styleWidth);
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasStyleHeight(), row.styleHeight);
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasScaleX(), row.scaleX);
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasScaleY(), row.scaleY);
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasOffsetX(), row.offsetX);
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasOffsetY(), row.offsetY);
    }
}

// GL counts rows up from the bottom: a canvas shows at the top of the screen as in a page, so its
// first GL row is its lower edge. A canvas shorter than the screen once showed at the bottom.
TEST_F(ScreenMetricsTest, TheCanvasLowerEdgeIsItsFirstGLRow) {
    // Each row gives a setup and the expected pixel distance from the screen bottom to the canvas
    // lower edge. With view height 480, top 20, style height 400 and ratio 3 that is (480 − 20 −
    // 400) × 3 = 180. A 150-row canvas in a 48-point screen gives 48 − 150 = −102.
    const struct {
        const char* name;
        void (*setup)();
        float fromBottom;
    } cases[] = {
        // clang-format off
        {"canvas fills the view", [] { retinaPortrait(); canvas(640, 1136); style(320, 568); }, 0},
        {"shorter than the window", [] { ScreenMetrics::setView(480, 320, 480, 320, 1); canvas(400, 300); }, 20},
        {"drawn at twice its shown size",
         [] { ScreenMetrics::setView(480, 320, 480, 320, 1); canvas(800, 600); style(400, 300); }, 20},
        {"moved down by its style",
         [] { ScreenMetrics::setView(320, 480, 960, 1440, 3); canvas(640, 960); style(320, 400);
              ScreenMetrics::setCanvasStyleTop(20); }, 180},
        {"taller than the window", [] { ScreenMetrics::setView(32, 48, 32, 48, 1); canvas(300, 150); }, -102},
        {"nothing sized or placed: the screen itself", [] { ScreenMetrics::setView(32, 48, 32, 48, 1); }, 0},
        // clang-format on
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ScreenMetrics::reset(nullptr);
        row.setup();
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasOffsetYFromBottom(), row.fromBottom);
    }
}

TEST_F(ScreenMetricsTest, ResetRestoresInitialValuesAndNativeRenderScaleIsOnlyStored) {
    retinaPortrait();
    ScreenMetrics::setCanvasWidth(640);
    ScreenMetrics::setCanvasStyleLeft(4);
    const float scaleBefore = ScreenMetrics::getCanvasScaleX();
    // These three values are stored and read back, but they leave the derived canvas scale as it
    // was.
    ScreenMetrics::setNrCanvasScaleFactor(3);
    ScreenMetrics::setNrScaleX(2);
    ScreenMetrics::setNrScaleY(0.5f);
    EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasScaleX(), scaleBefore);
    EXPECT_FLOAT_EQ(ScreenMetrics::getNrCanvasScaleFactor(), 3);
    EXPECT_FLOAT_EQ(ScreenMetrics::getNrScaleX(), 2);
    EXPECT_FLOAT_EQ(ScreenMetrics::getNrScaleY(), 0.5f);

    // After reset, sizes and position read 0, while the ratio, the NR values and the canvas scale
    // read 1.
    ScreenMetrics::reset(nullptr);
    EXPECT_EQ(ScreenMetrics::getWindowInnerWidth(), 0);
    EXPECT_EQ(ScreenMetrics::getPhysicalHeight(), 0);
    EXPECT_FLOAT_EQ(ScreenMetrics::getDevicePixelRatio(), 1);
    EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasStyleWidth(), 0);
    EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasStyleLeft(), 0);
    EXPECT_FLOAT_EQ(ScreenMetrics::getNrScaleX(), 1);
    EXPECT_FLOAT_EQ(ScreenMetrics::getNrCanvasScaleFactor(), 1);
    EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasScaleX(), 1);
    EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasOffsetX(), 0);
    // The transform mark is gone too: the style follows the canvas again.
    ScreenMetrics::setCanvasStyleTransform(2, 0, 0, 2, 0, 0);
    // Reset clears the mark a style transform leaves, so the first canvas width becomes the style
    // width unchanged, 300, and is not scaled by the transform.
    ScreenMetrics::reset(nullptr);
    ScreenMetrics::setCanvasWidth(300);
    EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasStyleWidth(), 300);
}

// Records the width and height of each rotation request in the order they arrive.
class RotationRecorder : public ScreenRotationTarget {
public:
    void applyScreenRotation(int width, int height) override { requests.emplace_back(width, height); }
    std::vector<std::pair<int, int>> requests;
};

TEST_F(ScreenMetricsTest, RotatingTransformStoresNothingAndAsksForLetterboxInNextFrame) {
    AsyncTaskSystem tasks;
    // The request arrives only through the runMainCallbacks calls below, which this task system
    // runs.
    tasks.init();
    RotationRecorder context;
    // Reset attaches the recorder as the target that rotation requests reach.
    ScreenMetrics::reset(&context);
    retinaPortrait();
    ScreenMetrics::setCanvasWidth(640);
    ScreenMetrics::setCanvasHeight(1136);

    // The quarter-turn matrix (0, 1, −1, 0) is treated as a rotation: the style width and offset
    // keep their values, and nothing is requested until the callbacks run.
    ScreenMetrics::setCanvasStyleTransform(0, 1, -1, 0, 50, 60);
    EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasStyleWidth(), 640);
    EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasOffsetX(), 0);
    EXPECT_TRUE(context.requests.empty());
    // The view turns before the frame step: the request carries the size it then has.
    ScreenMetrics::setView(568, 320, 1136, 640, 2.0f);
    tasks.runMainCallbacks();
    EXPECT_EQ(context.requests, (std::vector<std::pair<int, int>>{{568, 320}}));
    // A rotation is not a style transform: canvas sizes keep following the plain rules.
    ScreenMetrics::setCanvasWidth(100);
    // Still 640: the style was set by the first canvas width and ignores later ones, just as
    // without a rotation.
    EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasStyleWidth(), 640);

    ScreenMetrics::setCanvasStyleTransform(1, 0.5f, 0, 1, 0, 0);
    // Detaching before the callbacks run leaves the recorder with its single earlier request.
    ScreenMetrics::detach(&context);
    tasks.runMainCallbacks();
    EXPECT_EQ(context.requests.size(), 1u);
}

}  // namespace
}  // namespace tavix
