// Path segments the script layer gathers and sends in one native call: what they draw next to
// every other operation, and the native reader of the words against hostile arrays.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/runtime/render/canvas2d/Canvas2dHost.h"

namespace tavix {
namespace {

using canvas2dtest::Canvas2dHost;

// Gathered segments keep their place among the other operations: another context's, the matrix
// changing between them, reads, saves, script turns, and paths longer than one gathering.
TEST(Canvas2dPathWords, GatheredSegmentsDrawInTheirPlace) {
    // Each case has a name, a script that runs after the shared prefix, and the pixels to read as
    // ((x, y), expected RGBA text).
    const struct {
        const char* name;
        const char* script;
        std::vector<std::pair<std::pair<int, int>, const char*>> pixels;
    } kCases[] = {
        {"two contexts in turns",
         "var b = canvas2d(40, 40); ctx.beginPath(); b.beginPath(); ctx.rect(0, 0, 10, 10); b.rect(20, 20, 10, 10);"
         "ctx.rect(20, 0, 10, 10); b.fillStyle = 'blue'; ctx.fill(); b.fill(); ctx.fillStyle = 'lime';"
         "ctx.beginPath(); b.beginPath(); b.rect(0, 20, 10, 10); ctx.rect(0, 20, 10, 10); ctx.fill();"
         "window.other = pixel(b, 25, 25) + '|' + pixel(b, 5, 25) + '|' + pixel(b, 5, 5);",
         {{{5, 5}, "255,0,0,255"}, {{25, 5}, "255,0,0,255"}, {{5, 25}, "0,255,0,255"}, {{25, 25}, "0,0,0,0"}}},
        {"a matrix change between segments",
         "ctx.beginPath(); ctx.rect(0, 0, 10, 10); ctx.translate(20, 0); ctx.rect(0, 0, 10, 10); ctx.fill();",
         {{{5, 5}, "255,0,0,255"}, {{25, 5}, "255,0,0,255"}, {{25, 25}, "0,0,0,0"}}},
        {"a read, a save and a restore between segments",
         "ctx.beginPath(); ctx.moveTo(0, 0); ctx.lineTo(20, 0); pixel(ctx, 1, 1); ctx.save();"
         "ctx.fillStyle = 'blue'; ctx.restore(); ctx.lineTo(20, 20); ctx.lineTo(0, 20); ctx.closePath(); ctx.fill();",
         {{{10, 10}, "255,0,0,255"}, {{30, 30}, "0,0,0,0"}}},
        {"a reset empties the path",
         "ctx.beginPath(); ctx.rect(0, 0, 10, 10); ctx.fill(); ctx.reset(); ctx.fillStyle = 'red'; ctx.rect(20, 20, 10, 10);"
         "ctx.fill();",
         {{{5, 5}, "0,0,0,0"}, {{25, 25}, "255,0,0,255"}}},
        {"a path of many gatherings",
         "ctx.beginPath(); ctx.moveTo(0, 0);"
         "for (var i = 0; i <= 2000; ++i) { ctx.lineTo(30 * i / 2000, 0); }"
         "for (var j = 0; j <= 2000; ++j) { ctx.lineTo(30, 30 * j / 2000); }"
         "ctx.lineTo(0, 30); ctx.closePath(); ctx.fill();",
         {{{2, 2}, "255,0,0,255"}, {{28, 28}, "255,0,0,255"}, {{35, 35}, "0,0,0,0"}}},
        {"curves, arcs and a stroke",
         "ctx.beginPath(); ctx.moveTo(0, 10); ctx.quadraticCurveTo(10, 0, 20, 10);"
         "ctx.bezierCurveTo(25, 10, 30, 15, 30, 20); ctx.arc(20, 30, 5, 0, Math.PI, true);"
         "ctx.lineWidth = 4; ctx.strokeStyle = 'blue'; ctx.stroke();",
         {{{10, 5}, "0,0,255,255"}, {{29, 19}, "0,0,255,255"}, {{19, 24}, "0,0,255,255"},
          {{20, 35}, "0,0,0,0"}}},
    };
    // Each case gets a new host, so nothing carries over between cases. The prefix makes ctx 40 x
    // 40 with a red fill, so "255,0,0,255" marks a filled pixel and "0,0,0,0" one left empty.
    for (const auto& c : kCases) {
        Canvas2dHost h(std::string("var ctx = canvas2d(40, 40); ctx.fillStyle = 'red';") + c.script);
        for (const auto& [at, expected] : c.pixels) {
            // Each pixel is checked on its own, and a failure names the case and the point.
            EXPECT_EQ(h.pixel("ctx", at.first, at.second), expected) << c.name << " at " << at.first << "," << at.second;
        }
        // Only the first case stores b's pixels, in window.other. Expected: blue at (25, 25) from
        // b's first path; empty at (5, 25) because b's second path is never filled; empty at (5,
        // 5) because only ctx drew there.
        if (std::string(c.name) == "two contexts in turns") {
            EXPECT_EQ(h.text("other"), "0,0,255,255|0,0,0,0|0,0,0,0") << "the other context drew its own path";
        }
    }
}

// A path begun in one script turn and filled in a later one.
TEST(Canvas2dPathWords, SegmentsWaitAcrossTurns) {
    // The rect goes into the path while the host is built, and the calls below add to that same
    // path in later turns.
    Canvas2dHost h("var ctx = canvas2d(20, 20); ctx.fillStyle = 'red'; ctx.beginPath(); ctx.rect(0, 0, 10, 10);");
    h.text("ctx.rect(10, 10, 10, 10)");
    // The fill comes two turns after the path began, so both rects, each added in a different
    // turn, must be red; (15, 5) lies in neither.
    h.text("ctx.fill()");
    EXPECT_EQ(h.pixel("ctx", 5, 5), "255,0,0,255");
    EXPECT_EQ(h.pixel("ctx", 15, 15), "255,0,0,255");
    EXPECT_EQ(h.pixel("ctx", 15, 5), "0,0,0,0");
}

// The native reader takes any array and count a game may hand it: it reads inside the array only
// (the sanitizer build checks), runs whole segments only, and the context draws afterwards.
TEST(Canvas2dPathWords, NativeReaderStaysInsideItsWords) {
    // n is ctx's native object and run is nativeRunPath taken off the prototype, so cases can call
    // it with any receiver and arguments. small is an 8-word array that every case writes into.
    Canvas2dHost h(
        "var ctx = canvas2d(20, 20); var n = tavix_native._adapter.canvas2d.nativeOf(ctx);"
        "var run = tavix_native.CanvasRenderingContext2D.prototype.nativeRunPath;"
        "var small = new Float64Array(8);");
    // Only two cases expect red: the count past the end, and the adapter's own buffer.
    const struct {
        const char* name;
        const char* script;
        const char* pixel;  // at (5, 5), red fill
    } kCases[] = {
        {"count past the end", "small.set([1, 7, 0, 0, 10, 10]); run.call(n, small, 1000000, 1)", "255,0,0,255"},
        {"negative count", "small.set([1, 7, 0, 0, 10, 10]); run.call(n, small, -5, 1)", "0,0,0,0"},
        {"segment cut short", "small.set([1, 7, 0, 0, 10, 10]); run.call(n, small, 5, 1)", "0,0,0,0"},
        {"unknown code", "small.set([1, 42, 7, 0, 0, 10, 10]); run.call(n, small, 7, 1)", "0,0,0,0"},
        {"fractional code", "small.set([1, 7.5, 0, 0, 10, 10]); run.call(n, small, 6, 1)", "0,0,0,0"},
        {"another kind of array", "run.call(n, new Float32Array([1, 7, 0, 0, 10, 10]), 6, 1)", "0,0,0,0"},
        {"no array", "run.call(n, [1, 7, 0, 0, 10, 10], 6, 1); run.call(n); run.call({}, small, 6, 1)", "0,0,0,0"},
        {"unknown then", "small.set([1, 7, 0, 0, 10, 10]); run.call(n, small, 6, 9)", "0,0,0,0"},
        {"an array detached before the call",
         "var d = new Float64Array(8); d.set([1, 7, 0, 0, 10, 10]); d.buffer.transfer(); run.call(n, d, 6, 1)",
         "0,0,0,0"},
        {"an array shrunk under the segment",
         "var rb = new ArrayBuffer(64, {maxByteLength: 128}); var r = new Float64Array(rb);"
         "r.set([1, 7, 0, 0, 10, 10]); rb.resize(40); run.call(n, r, 6, 1)",
         "0,0,0,0"},
        {"a fixed view its buffer shrank away from",
         "var fb = new ArrayBuffer(64, {maxByteLength: 128}); var fv = new Float64Array(fb, 0, 8);"
         "fv.set([1, 7, 0, 0, 10, 10]); fb.resize(40); run.call(n, fv, 6, 1)",
         "0,0,0,0"},
        {"the adapter's own buffer",
         "var own = tavix_native.CanvasRenderingContext2D.prototype.nativeMakePathBuffer(8);"
         "own.set([1, 7, 0, 0, 10, 10]); run.call(n, own, 6, 1)",
         "255,0,0,255"},
    };
    // Each case first resets ctx and sets the red fill, so red at (5, 5) can only come from the
    // case's own call.
    for (const auto& c : kCases) {
        h.text("ctx.reset(); ctx.fillStyle = 'red'");
        h.text(c.script);
        EXPECT_EQ(h.pixel("ctx", 5, 5), c.pixel) << c.name;
    }
    // The fixed seed makes the 300 rounds the same on every run.
    std::mt19937 random(45);
    for (int round = 0; round < 300; ++round) {
        std::string script = "ctx.beginPath();";
        for (int i = 0; i < 8; ++i) {
            // random() % 12 gives 0 to 11, so each word is an integer from -1 to 10.
            const int word = static_cast<int>(random() % 12) - 1;
            script += " small[" + std::to_string(i) + "] = " + std::to_string(word) + ";";
        }
        // The count goes from 0 to 11, past small's 8 words in some rounds, and the last argument
        // goes from 0 to 3.
        script += " run.call(n, small, " + std::to_string(random() % 12) + ", " + std::to_string(random() % 4) + ");";
        h.text(script);
    }
    // After the random rounds, a normal fill must still cover the whole 20 x 20 context; its
    // centre is read back as lime.
    h.text("ctx.reset(); ctx.fillStyle = 'lime'; ctx.beginPath(); ctx.rect(0, 0, 20, 20); ctx.fill()");
    EXPECT_EQ(h.pixel("ctx", 10, 10), "0,255,0,255");
}

}  // namespace
}  // namespace tavix
