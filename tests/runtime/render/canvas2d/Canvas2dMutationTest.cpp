// Damaged copies of what the 2D script layer really hands native code: the batched command buffers
// of a 2D scene (counts, lengths, texts and ids changed by a few edits at a time) and gathered path
// segments (codes, counts and numbers). Each run stays inside its bytes and returns in bounded time
// (the sanitizer build checks reads, leaks and undefined behaviour), and the context draws after.
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/ScriptBufferReader.h"
#include "runtime/render/canvas2d/Canvas2dPathWords.h"
#include "runtime/render/vector/VectorGLBackend.h"
#include "tests/runtime/render/canvas2d/Canvas2dHost.h"
#include "tests/runtime/render/webgl/BatchRecording.h"

namespace tavix {
namespace {

using canvas2dtest::Canvas2dHost;
using test::Bytes;

// A scene of every kind of batched 2D command: transforms, save and restore, paths with curves
// and arcs, fills, strokes, clips, text with its font, alignment and baseline, and drawn images
// and canvases; each read ends a buffer.
const char* kScene = R"(
var ctx = canvas2d(40, 30), other = canvas2d(8, 8);
other.fillStyle = 'blue'; other.fillRect(0, 0, 8, 8);
ctx.fillStyle = '#336699'; ctx.fillRect(0, 0, 40, 30);
ctx.save(); ctx.translate(20, 15); ctx.rotate(0.3); ctx.scale(1.5, 0.8);
ctx.transform(1, 0.1, 0, 1, 2, 3); ctx.globalAlpha = 0.7;
ctx.beginPath(); ctx.moveTo(-5, -5); ctx.lineTo(5, -5); ctx.quadraticCurveTo(8, 0, 5, 5);
ctx.bezierCurveTo(2, 8, -2, 8, -5, 5); ctx.arc(0, 0, 6, 0, Math.PI, true); ctx.closePath();
ctx.fillStyle = 'red'; ctx.fill(); ctx.strokeStyle = 'yellow'; ctx.lineWidth = 1.5; ctx.lineCap = 'round'; ctx.stroke();
ctx.restore();
pixel(ctx, 1, 1);
ctx.save(); ctx.beginPath(); ctx.rect(2, 2, 30, 20); ctx.clip();
ctx.font = 'bold 12px sans-serif'; ctx.textAlign = 'center'; ctx.textBaseline = 'middle';
ctx.fillStyle = 'white'; ctx.fillText('Hi 中', 20, 12); ctx.strokeText('ok', 10, 20, 30);
ctx.drawImage(other.canvas, 30, 20); ctx.drawImage(other.canvas, 0, 0, 4, 4); ctx.drawImage(other.canvas, 0, 0, 4, 4, 30, 0, 8, 8);
ctx.restore(); ctx.setTransform(1, 0, 0, 1, 0, 0); ctx.clearRect(35, 25, 5, 5);
pixel(ctx, 1, 1);
)";

// What the game sees after a mutant: the context, reset, fills and reads back lime.
std::string stillDraws(Canvas2dHost& h) {
    const std::string drawn =
        h.text("ctx.reset(); ctx.fillStyle = 'lime'; ctx.fillRect(0, 0, 40, 30); pixel(ctx, 20, 15)");
    return drawn == "0,255,0,255" ? std::string() : "drew " + drawn + " afterwards";
}

// Counts the text engine's warnings (bad text handed to it); the rest of GLib's log goes on as
// before. GLib takes one writer a process, so this one stays, counting for whoever asks.
class TextEngineWarnings {
public:
    TextEngineWarnings() {
        static const bool installed = (g_log_set_writer_func(write, nullptr, nullptr), true);
        (void)installed;
        take();
    }

    // "" when none came since the last call, else the problem.
    std::string take() { return s_count.exchange(0) ? "the text engine warned of its input" : ""; }

private:
    static GLogWriterOutput write(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
        for (gsize i = 0; i < count; ++i) {
            if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0 &&
                std::strcmp(static_cast<const char*>(fields[i].value), "Pango") == 0 &&
                (level & G_LOG_LEVEL_WARNING)) {
                ++s_count;
            }
        }
        return g_log_writer_default(level, fields, count, data);
    }

    static inline std::atomic<int> s_count{0};
};

// The mutants go through both of the context's rasterisers: the one on the CPU, which software GL
// draws plain fills with, and the GL one.
constexpr bool kRasterOnCpu[] = {true, false};

void setRasterOnCpu(Canvas2dContext& context, bool on) {
    static_cast<VectorGLBackend&>(context.renderer()->backend()).setSoftwareRaster(on);
}

TEST(Canvas2dMutation, DamagedBatchedSceneBuffersStayInsideTheirBytes) {
    Canvas2dHost h(std::string(webgltest::kRecordBatch) + kScene, true);
    GLBatch* batch = webgltest::recordingBatch(h);
    ASSERT_NE(batch, nullptr);
    std::vector<test::Seed> seeds = webgltest::recordedBatchBuffers(h, "2d scene buffer ");
    ASSERT_GE(seeds.size(), 2u);
    setLogLevel(LogAlways);
    size_t runs = 0;
    TextEngineWarnings warnings;
    const std::vector<test::Regression> regressions = {
        // A fillText whose bytes are no UTF-8 reached the text engine as they were.
        {"2d scene buffer 1", {{test::Edit::Kind::Put16LE, 121, 41532, 0}, {test::Edit::Kind::FlipBit, 28, 5, 0}}},
        // A stroke with a point that is no number indexed the rasteriser's cells far outside them.
        {"2d scene buffer 0", {{test::Edit::Kind::SetByte, 123, 255, 0}}},
    };
    Canvas2dContext* context = h.native("ctx");
    ASSERT_NE(context, nullptr);
    for (bool cpu : kRasterOnCpu) {
        setRasterOnCpu(*context, cpu);
        test::checkMutants(seeds, regressions, 300, [&](const Bytes& bytes) {
            webgltest::flushExactly(*batch, bytes);
            if (std::string problem = warnings.take(); !problem.empty()) {
                return problem;
            }
            // A read back of every mutant costs more than the mutant: every 50th, and the last below.
            return ++runs % 50 == 0 ? stillDraws(h) : std::string();
        });
    }
    setLogLevel(LogWarning);
    EXPECT_EQ(stillDraws(h), "");
}

// Path segments as the script layer gathers them: 64-bit words, a code and its numbers.
Bytes pathWords(const std::vector<double>& words) {
    Bytes bytes(words.size() * sizeof(double));
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

TEST(Canvas2dMutation, DamagedPathSegmentsStayInsideTheirWords) {
    Canvas2dHost h("var ctx = canvas2d(40, 30);");
    Canvas2dContext* context = h.native("ctx");
    ASSERT_NE(context, nullptr);
    const std::vector<test::Seed> seeds = {
        {"lines and a rect", pathWords({1, 3, 2, 2, 4, 30, 2, 4, 30, 20, 2, 7, 5, 5, 10, 8})},
        {"curves", pathWords({1, 3, 0, 10, 5, 10, 0, 20, 10, 6, 25, 10, 30, 15, 30, 20, 2})},
        {"arcs", pathWords({1, 8, 20, 15, 10, 0, 3.14159, 9, 20, 15, 5, 0, 6.28318, 3, 0, 0, 4, 1, 1})},
    };
    setLogLevel(LogAlways);
    size_t runs = 0;
    for (bool cpu : kRasterOnCpu) {
        setRasterOnCpu(*context, cpu);
        test::checkMutants(seeds, {}, 300, [&](const Bytes& bytes) {
            auto block = std::make_unique<uint8_t[]>(bytes.size());
            std::memcpy(block.get(), bytes.data(), bytes.size());
            const ScriptBufferReader words(bytes.empty() ? nullptr : block.get(), bytes.size());
            const auto then = static_cast<PathThen>(runs % 4);
            context->save();
            runPathWords(*context, words, static_cast<int64_t>((bytes.size() + 7) / 8), then);
            context->restore();
            return ++runs % 50 == 0 ? stillDraws(h) : std::string();
        });
    }
    setLogLevel(LogWarning);
    EXPECT_EQ(stillDraws(h), "");
}

}  // namespace
}  // namespace tavix
