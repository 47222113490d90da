// What 2D contexts draw, read back through getImageData, and how the canvas reaches other
// canvases, WebGL textures, data URLs and the screen.
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/Base64.h"
#include "runtime/render/image/ImageDecoder.h"
#include "runtime/render/image/ImageEncoder.h"
#include "runtime/services/files/FileRoots.h"
#include "tests/runtime/render/canvas2d/Canvas2dHost.h"
#include "tests/runtime/render/webgl/ScratchRoots.h"

namespace tavix {
namespace {

using canvas2dtest::Canvas2dHost;

// Every drawing test runs with direct native calls and through the batched command buffer.
class Canvas2dDrawing : public ::testing::TestWithParam<bool> {
protected:
};

// Red fills rows 0 to 9 and blue rows 20 to 29 of a 40 x 30 canvas. If the rows came back bottom
// first, y = 2 would read row 27 and show blue. The untouched band between the fills reads as
// transparent zeros.
TEST_P(Canvas2dDrawing, FilledPixelsReadBackTopRowFirst) {
    Canvas2dHost h(GetParam(),
                   "var ctx = canvas2d(40, 30); ctx.fillStyle = 'red'; ctx.fillRect(0, 0, 40, 10);"
                   "ctx.fillStyle = 'blue'; ctx.fillRect(0, 20, 40, 10);");
    EXPECT_EQ(h.pixel("ctx", 5, 2), "255,0,0,255");
    EXPECT_EQ(h.pixel("ctx", 5, 15), "0,0,0,0");
    EXPECT_EQ(h.pixel("ctx", 5, 27), "0,0,255,255");
    // A 2 x 2 read at (-1, -1) covers (-1,-1), (0,-1), (-1,0) and (0,0). Only the last is on the
    // canvas, so only the final four bytes hold red.
    EXPECT_EQ(h.text("Array.prototype.join.call(ctx.getImageData(-1, -1, 2, 2).data, ',')"),
              "0,0,0,0,0,0,0,0,0,0,0,0,255,0,0,255")
        << "outside the canvas reads transparent black";
}

TEST_P(Canvas2dDrawing, TranslucentPixelsReadBackWithStraightAlpha) {
    // The red channel stays 255 rather than being scaled by alpha, which shows getImageData
    // returns straight (unpremultiplied) colour.
    Canvas2dHost h(
        GetParam(),
        "var ctx = canvas2d(10, 10); ctx.fillStyle = 'rgba(255, 0, 0, 0.5)'; ctx.fillRect(0, 0, 10, 10);");
    // Alpha 0.5 is the byte 128, rounded as browsers do.
    EXPECT_EQ(h.pixel("ctx", 5, 5), "255,0,0,128");
}

// The getImageData call ends the frame and the tick starts another. The second fillRect sets no
// style of its own, so it must inherit both lime and globalAlpha 0.5 from the earlier frame to
// match the first square.
TEST_P(Canvas2dDrawing, StylesCarryOnIntoLaterFrames) {
    Canvas2dHost h(GetParam(),
                   "var ctx = canvas2d(20, 10); ctx.fillStyle = 'lime'; ctx.globalAlpha = 0.5;"
                   "ctx.fillRect(0, 0, 10, 10);");
    h.text("ctx.getImageData(0, 0, 1, 1)");  // ends the frame
    h.host->tick();
    h.text("ctx.fillRect(10, 0, 10, 10)");
    EXPECT_EQ(h.pixel("ctx", 15, 5), h.pixel("ctx", 5, 5));
    EXPECT_EQ(h.pixel("ctx", 15, 5), "0,255,0,128");
}

// Inside the save, translate(10, 0) moves fillRect(0, 0, 10, 10) to x 10 to 19, so (15, 5) is
// half-alpha blue. After restore, the fill at x 20 to 29 must be opaque, untranslated red.
TEST_P(Canvas2dDrawing, RestoreBringsBackEveryProperty) {
    Canvas2dHost h(GetParam(),
                   "var ctx = canvas2d(30, 10); ctx.fillStyle = 'red';"
                   "ctx.save(); ctx.fillStyle = 'blue'; ctx.globalAlpha = 0.5; ctx.translate(10, 0);"
                   "ctx.fillRect(0, 0, 10, 10); ctx.restore(); ctx.fillRect(20, 0, 10, 10);");
    EXPECT_EQ(h.pixel("ctx", 15, 5), "0,0,255,128");
    EXPECT_EQ(h.pixel("ctx", 25, 5), "255,0,0,255");
    // Reading the properties back checks the serialised forms after restore: fillStyle as a
    // lowercase hex string and globalAlpha as 1.
    EXPECT_EQ(h.text("ctx.fillStyle + ' ' + ctx.globalAlpha"), "#ff0000 1");
    // A restore in a later frame than its save still restores.
    h.text("ctx.save(); ctx.fillStyle = 'blue'");
    // The read ends the frame, so the save and its restore fall in different frames.
    h.text("ctx.getImageData(0, 0, 1, 1)");
    h.text("ctx.restore(); ctx.fillRect(0, 0, 10, 10)");
    EXPECT_EQ(h.pixel("ctx", 5, 5), "255,0,0,255");
}

// The clip is the square from 10 to 30. The inner save and restore come after the clip, so the
// fill must still be clipped. The blue strip comes after the outer restore and must reach the
// bottom row outside the old clip.
TEST_P(Canvas2dDrawing, ClipKeepsDrawingInsideUntilRestored) {
    Canvas2dHost h(
        GetParam(),
        "var ctx = canvas2d(40, 40); ctx.save(); ctx.beginPath(); ctx.rect(10, 10, 20, 20); ctx.clip();"
        "ctx.save(); ctx.translate(1, 0); ctx.restore();"
        "ctx.fillStyle = 'red'; ctx.fillRect(0, 0, 40, 40); ctx.restore();"
        "ctx.fillStyle = 'blue'; ctx.fillRect(0, 35, 40, 5);");
    EXPECT_EQ(h.pixel("ctx", 20, 20), "255,0,0,255");
    EXPECT_EQ(h.pixel("ctx", 5, 5), "0,0,0,0") << "a nested save and restore keeps the clip";
    EXPECT_EQ(h.pixel("ctx", 5, 37), "0,0,255,255");
}

// The fill rule reaches the renderer whichever way the path gets there: gathered segments filled
// or clipped, segments sent ahead by a read between them and the fill, and a Path2D.
TEST_P(Canvas2dDrawing, FillAndClipTakeTheirRule) {
    // nested() adds two rectangles wound the same way. Under nonzero, the inner square has winding
    // 2 and is filled; under evenodd it is a hole. (5, 5) lies only in the outer square and is
    // filled under either rule.
    Canvas2dHost h(GetParam(),
                   "var ctx = canvas2d(40, 40); ctx.fillStyle = 'red';"
                   "function nested(c) { c.rect(0, 0, 40, 40); c.rect(10, 10, 20, 20); }"
                   "function shape() { var p = new Path2D(); nested(p); return p; }");
    const struct {
        const char* name;
        const char* script;
    } kWays[] = {
        {"fill", "ctx.beginPath(); nested(ctx); ctx.fill(RULE);"},
        {"fill after a read", "ctx.beginPath(); nested(ctx); pixel(ctx, 0, 0); ctx.fill(RULE);"},
        {"fill of a Path2D", "ctx.fill(shape(), RULE);"},
        {"clip", "ctx.save(); ctx.beginPath(); nested(ctx); ctx.clip(RULE); ctx.fillRect(0, 0, 40, 40); ctx.restore();"},
        {"clip after a read",
         "ctx.save(); ctx.beginPath(); nested(ctx); pixel(ctx, 0, 0); ctx.clip(RULE); ctx.fillRect(0, 0, 40, 40);"
         "ctx.restore();"},
        {"clip of a Path2D", "ctx.save(); ctx.clip(shape(), RULE); ctx.fillRect(0, 0, 40, 40); ctx.restore();"},
    };
    for (const auto& way : kWays) {
        // undefined stands for no rule given, which must behave as nonzero.
        for (const std::string rule : {"'evenodd'", "'nonzero'", "undefined"}) {
            std::string script = way.script;
            // Each script holds the RULE placeholder exactly once, so one replacement of its four
            // letters is enough.
            script.replace(script.find("RULE"), 4, rule);
            // Each way and rule starts from a cleared canvas, so a pixel left by an earlier run
            // cannot pass the check.
            h.text("ctx.clearRect(0, 0, 40, 40);" + script);
            EXPECT_EQ(h.pixel("ctx", 5, 5), "255,0,0,255") << way.name << " " << rule;
            EXPECT_EQ(h.pixel("ctx", 20, 20), rule == "'evenodd'" ? "0,0,0,0" : "255,0,0,255") << way.name << " " << rule;
        }
    }
    // A string outside the fill-rule values must throw a TypeError rather than draw.
    EXPECT_EQ(h.text("try { ctx.fill('odd'); 'drew' } catch (e) { e.name }"), "TypeError");
}

// A point is placed by the matrix in force when it is given, also a move followed by a change of
// the matrix (an ellipse is drawn through one).
TEST_P(Canvas2dDrawing, MoveToKeepsTheMatrixItWasGivenUnder) {
    // moveTo(2, 10) is given under the identity matrix and lineTo(10, 10) under translate(20, 0),
    // so the line runs from x 2 to x 30. If the move took the later matrix, it would start at x 22
    // and leave (10, 10) empty. The ellipse starts at angle 0, which is (40, 30), the point of the
    // preceding move.
    Canvas2dHost h(GetParam(),
                   "var ctx = canvas2d(60, 40); ctx.strokeStyle = 'red'; ctx.lineWidth = 4; ctx.beginPath();"
                   "ctx.moveTo(2, 10); ctx.translate(20, 0); ctx.lineTo(10, 10); ctx.stroke();"
                   "ctx.setTransform(1, 0, 0, 1, 0, 0); ctx.fillStyle = 'blue'; ctx.beginPath();"
                   "ctx.moveTo(40, 30); ctx.ellipse(30, 30, 10, 5, 0, 0, Math.PI * 2); ctx.fill();");
    EXPECT_EQ(h.pixel("ctx", 10, 10), "255,0,0,255") << "the line starts where the move was made";
    EXPECT_EQ(h.pixel("ctx", 30, 30), "0,0,255,255");
    EXPECT_EQ(h.pixel("ctx", 45, 30), "0,0,0,0") << "nothing reaches out of the ellipse";
    EXPECT_EQ(h.pixel("ctx", 58, 30), "0,0,0,0");
}

// "copy", "source-in", "source-out", "destination-in" and "destination-atop" clear the canvas
// where the draw puts nothing, also where it lies off the canvas; written-back pixels and the
// other operations leave it.
TEST_P(Canvas2dDrawing, CompositeOperationsThatClearActOnTheWholeCanvas) {
    // run() floods the canvas blue, draws once under the given operation, and reads (30, 15). That
    // point lies outside the 10 x 10 square and outside the 2 x 2 put, so it shows only what the
    // operation does where the draw puts nothing. Resetting to source-over before the read keeps
    // later runs independent.
    Canvas2dHost h(GetParam(),
                   "var ctx = canvas2d(40, 20); var image = ctx.createImageData(2, 2);"
                   "function run(operation, draw) {"
                   "  ctx.globalCompositeOperation = 'source-over'; ctx.fillStyle = 'blue';"
                   "  ctx.fillRect(0, 0, 40, 20); ctx.globalCompositeOperation = operation; draw();"
                   "  ctx.globalCompositeOperation = 'source-over';"
                   "  return Array.prototype.join.call(ctx.getImageData(30, 15, 1, 1).data, ',');"
                   "}"
                   "var square = function () { ctx.fillStyle = 'red'; ctx.fillRect(0, 0, 10, 10); };"
                   "var away = function () { ctx.drawImage(ctx.canvas, 100, 100); };"
                   "var put = function () { ctx.putImageData(image, 0, 0); };"
                   "var empty = document.createElement('canvas'); empty.width = 4; empty.height = 4;"
                   "var blank = function () { ctx.drawImage(empty, 0, 0); };");
    EXPECT_EQ(h.text("run('destination-in', square)"), "0,0,0,0");
    EXPECT_EQ(h.text("run('copy', square)"), "0,0,0,0");
    // Inside the square, copy leaves the source itself: opaque red.
    EXPECT_EQ(h.pixel("ctx", 5, 5), "255,0,0,255");
    EXPECT_EQ(h.text("run('source-in', away)"), "0,0,0,0") << "a draw off the canvas clears it";
    // putImageData ignores the composite operation, so copy does not clear beyond the 2 x 2
    // rectangle.
    EXPECT_EQ(h.text("run('copy', put)"), "0,0,255,255") << "putImageData replaces its rectangle only";
    EXPECT_EQ(h.text("run('destination-in', blank)"), "0,0,0,0") << "a canvas without a context";
    EXPECT_EQ(h.text("run('destination-out', square)"), "0,0,255,255");
    EXPECT_EQ(h.text("run('source-atop', away)"), "0,0,255,255");
}

// The 4 x 4 image is opaque red, except its first pixel has alpha 0. Put at (10, 20), it covers x
// 10 to 13 and y 20 to 23. The translate and globalAlpha 0.2 set just before must have no effect
// on it.
TEST_P(Canvas2dDrawing, PutImageDataReplacesPixelsAtItsPlace) {
    Canvas2dHost h(GetParam(),
                   "var ctx = canvas2d(40, 40); ctx.fillStyle = 'blue'; ctx.fillRect(0, 0, 40, 40);"
                   "var image = ctx.createImageData(4, 4);"
                   "for (var i = 0; i < 16; ++i) { image.data[i * 4] = 255; image.data[i * 4 + 3] = 255; }"
                   "image.data[3] = 0;"
                   "ctx.translate(100, 100); ctx.globalAlpha = 0.2;"
                   "ctx.putImageData(image, 10, 20);");
    EXPECT_EQ(h.pixel("ctx", 10, 20), "0,0,0,0") << "a transparent pixel replaces what was there";
    EXPECT_EQ(h.pixel("ctx", 11, 20), "255,0,0,255") << "neither transform nor alpha apply";
    EXPECT_EQ(h.pixel("ctx", 13, 23), "255,0,0,255");
    EXPECT_EQ(h.pixel("ctx", 14, 20), "0,0,255,255");
    EXPECT_EQ(h.pixel("ctx", 9, 20), "0,0,255,255");
    // A dirty rectangle writes only its part, at the image's place.
    h.text("ctx.putImageData(image, 0, 0, 2, 2, 2, 2)");
    EXPECT_EQ(h.pixel("ctx", 1, 1), "0,0,255,255");
    EXPECT_EQ(h.pixel("ctx", 2, 2), "255,0,0,255");
    EXPECT_EQ(h.pixel("ctx", 3, 3), "255,0,0,255");
    EXPECT_EQ(h.pixel("ctx", 4, 4), "0,0,255,255");
}

// The 10 x 10 copy is put back at (10, 10), so canvas pixel (15, 15) is copy pixel (5, 5). Its
// bytes start at 5 rows × 40 + 5 × 4 = 220. The clear makes (5, 5) transparent, so only the put
// can colour the second region.
TEST_P(Canvas2dDrawing, GetAndPutImageDataRoundTrip) {
    Canvas2dHost h(
        GetParam(),
        "var ctx = canvas2d(20, 20); ctx.fillStyle = 'rgba(10, 200, 30, 0.8)'; ctx.fillRect(2, 2, 6, 6);"
        "var copy = ctx.getImageData(0, 0, 10, 10); ctx.clearRect(0, 0, 20, 20);"
        "ctx.putImageData(copy, 10, 10);");
    EXPECT_EQ(h.pixel("ctx", 5, 5), "0,0,0,0");
    EXPECT_EQ(h.pixel("ctx", 15, 15),
              h.text("Array.prototype.join.call(copy.data.subarray(5 * 40 + 20, 5 * 40 + 24))"));
}

// The 10 x 10 source is drawn at twice its size, so its red top half fills rows 0 to 9 and its
// lime half rows 10 to 19. (25, 25) is outside that 20 x 20 draw and outside the 4 x 4 empty
// canvas at (30, 30).
TEST_P(Canvas2dDrawing, CanvasesDrawIntoEachOther) {
    Canvas2dHost h(GetParam(),
                   "var source = canvas2d(10, 10); source.fillStyle = 'red'; source.fillRect(0, 0, 10, 5);"
                   "source.fillStyle = 'lime'; source.fillRect(0, 5, 10, 5);"
                   "var empty = document.createElement('canvas'); empty.width = 10; empty.height = 10;"
                   "var ctx = canvas2d(40, 40); ctx.fillStyle = 'blue'; ctx.fillRect(0, 0, 40, 40);"
                   "ctx.drawImage(source.canvas, 0, 0, 20, 20); ctx.drawImage(empty, 30, 30);");
    EXPECT_EQ(h.pixel("ctx", 10, 4), "255,0,0,255") << "the source's top stays on top";
    EXPECT_EQ(h.pixel("ctx", 10, 15), "0,255,0,255");
    EXPECT_EQ(h.pixel("ctx", 35, 35), "0,0,255,255") << "a canvas without a context is transparent: nothing changes";
    EXPECT_EQ(h.pixel("ctx", 25, 25), "0,0,255,255");
}

// Canvases made one after another, each drawn as soon as it has its context, keep their own
// pixels and draw into one another, on the direct and the batched path.
TEST_P(Canvas2dDrawing, ManyCanvasesMadeInARowKeepTheirOwnPixels) {
    // Canvas i is coloured (i × 8, 255 − i × 8, 128), which stays within 0 to 255 for i up to 31.
    // Each canvas also has its bottom-right 4 x 4 quarter cleared. Canvas i then lands at x = i ×
    // 8 in the combined canvas.
    constexpr int kCanvases = 32;
    Canvas2dHost h(GetParam(), "var all = [];"
                               "for (var i = 0; i < " + std::to_string(kCanvases) + "; ++i) {"
                               "  var c = canvas2d(8, 8); c.fillStyle = 'rgb(' + i * 8 + ',' + (255 - i * 8) + ',128)';"
                               "  c.fillRect(0, 0, 8, 8); c.clearRect(4, 4, 4, 4); all.push(c);"
                               "}"
                               "var ctx = canvas2d(8 * all.length, 8);"
                               "all.forEach(function (c, i) { ctx.drawImage(c.canvas, i * 8, 0); });");
    for (int i = 0; i < kCanvases; ++i) {
        SCOPED_TRACE(i);
        const std::string colour = std::to_string(i * 8) + "," + std::to_string(255 - i * 8) + ",128,255";
        const std::string canvas = "all[" + std::to_string(i) + "]";
        EXPECT_EQ(h.pixel(canvas, 1, 1), colour);
        EXPECT_EQ(h.pixel(canvas, 5, 5), "0,0,0,0");
        // Row 6 lies in each tile's lower half: offset 1 is in the coloured quarter and offset 6
        // in the cleared one.
        EXPECT_EQ(h.pixel("ctx", i * 8 + 1, 6), colour);
        EXPECT_EQ(h.pixel("ctx", i * 8 + 6, 6), "0,0,0,0");
    }
}

// The first draw scales the whole fixture into (0, 0, 20, 20). The second draw stretches only the
// fixture's top-left pixel over (20, 20, 40, 40). tickUntil waits for onload to run both draws.
TEST_P(Canvas2dDrawing, ImagesDrawScaledAndCropped) {
    Canvas2dHost h(GetParam(),
                   "var ctx = canvas2d(40, 40); var done = false; var image = new Image();"
                   "image.onload = function () { ctx.drawImage(image, 0, 0, 20, 20);"
                   "ctx.drawImage(image, 0, 0, 1, 1, 20, 20, 20, 20); done = true; };"
                   "image.src = '" TAVIX_SOURCE_DIR "/tests/fixtures/images/palette.png';");
    ASSERT_TRUE(h.tickUntil("done"));
    // The fixture's top-left pixel fills the cropped draw.
    EXPECT_EQ(h.pixel("ctx", 25, 25), h.pixel("ctx", 2, 2));
    // An opaque or coloured pixel here shows the image was actually drawn, not just equally empty
    // in both places.
    EXPECT_NE(h.pixel("ctx", 2, 2), "0,0,0,0");
}

// With imageSmoothingEnabled off a scaled image or canvas shows blocks of its pixels (the one
// nearest each point); on, neighbouring pixels blend where they meet. The setting is saved and
// restored with the rest of the state.
TEST_P(Canvas2dDrawing, ImageSmoothingOffSamplesTheNearestPixel) {
    // The 2 x 1 source is red and blue. Rows 0 to 9 are drawn with smoothing on inside a save. The
    // restore brings back off for rows 10 to 19. The onload draws the fixture's first two pixels
    // with smoothing off at rows 20 to 29, then turns it on for rows 30 to 39.
    Canvas2dHost h(GetParam(),
                   "var source = canvas2d(2, 1); source.fillStyle = 'red'; source.fillRect(0, 0, 1, 1);"
                   "source.fillStyle = 'blue'; source.fillRect(1, 0, 1, 1);"
                   "var ctx = canvas2d(20, 40); var done = false; var image = new Image();"
                   "ctx.imageSmoothingEnabled = false; ctx.save(); ctx.imageSmoothingEnabled = true;"
                   "ctx.drawImage(source.canvas, 0, 0, 20, 10); ctx.restore();"
                   "ctx.drawImage(source.canvas, 0, 10, 20, 10);"
                   "image.onload = function () { ctx.drawImage(image, 0, 0, 2, 1, 0, 20, 20, 10);"
                   "  ctx.imageSmoothingEnabled = true; ctx.drawImage(image, 0, 0, 2, 1, 0, 30, 20, 10);"
                   "  done = true; };"
                   "image.src = '" TAVIX_SOURCE_DIR "/tests/fixtures/images/palette.png';");
    ASSERT_TRUE(h.tickUntil("done"));
    EXPECT_EQ(h.text("String(ctx.imageSmoothingEnabled)"), "true");
    // Two source pixels stretched to 20 give 10 columns each, so with nearest sampling x 0 to 9
    // take the left pixel and x 10 to 19 the right one.
    for (int row : {15, 25}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(h.pixel("ctx", 9, row), h.pixel("ctx", 0, row)) << "the left pixel reaches the middle";
        EXPECT_EQ(h.pixel("ctx", 10, row), h.pixel("ctx", 19, row)) << "the right pixel starts there";
        EXPECT_NE(h.pixel("ctx", 9, row), h.pixel("ctx", 10, row));
    }
    EXPECT_EQ(h.pixel("ctx", 9, 15), "255,0,0,255");
    for (int row : {5, 35}) {
        SCOPED_TRACE(row);
        EXPECT_NE(h.pixel("ctx", 9, row), h.pixel("ctx", 0, row)) << "smoothed: blended in the middle";
        EXPECT_NE(h.pixel("ctx", 10, row), h.pixel("ctx", 19, row));
    }
}

// The 8 x 4 canvas has half-alpha blue in rows 0 and 1 and nothing in rows 2 and 3.
TEST_P(Canvas2dDrawing, DataUrlHoldsThePicture) {
    Canvas2dHost h(
        GetParam(),
        "var ctx = canvas2d(8, 4); ctx.fillStyle = 'rgba(0, 0, 255, 0.5)'; ctx.fillRect(0, 0, 8, 2);");
    const std::string url = h.text("ctx.canvas.toDataURL()");
    ASSERT_EQ(url.rfind("data:image/png;base64,", 0), 0u);
    const std::string payload = dataUrlPayload(url);
    // Base64 decodes to fewer bytes than it reads, so a buffer the size of the payload is enough.
    // The returned size is the real PNG length.
    std::vector<uint8_t> png(payload.size());
    const size_t size = decodeBase64(payload.data(), payload.size(), png.data(), png.size());
    int width = 0, height = 0;
    PixelBlock pixels =
        decodeImageMemory(png.data(), size, &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 4);
    const uint8_t* top = pixels.get();
    EXPECT_EQ(top[2], 255);
    // The PNG stores straight alpha: 0.5 × 255 = 127.5, and the check allows either 127 or 128.
    EXPECT_NEAR(top[3], 127, 1);
    // The last row starts 3 rows × 8 pixels × 4 bytes = 96 bytes in.
    const uint8_t* bottom = pixels.get() + 3 * 8 * 4;
    EXPECT_EQ(bottom[3], 0);
}

// Red fills rows 0 and 1 of an 8 x 4 canvas. One file is resized to 4 x 2, and one is a JPEG at
// full size. Each path must map to a disk path under the scratch temporary root.
TEST_P(Canvas2dDrawing, TemporaryImageFilesHoldThePicture) {
    Canvas2dHost h(GetParam(), "var ctx = canvas2d(8, 4); ctx.fillStyle = 'red'; ctx.fillRect(0, 0, 8, 2);");
    webgltest::ScratchRoots roots;
    const struct {
        const char* options;
        int width, height;
    } files[] = {{"{destWidth: 4, destHeight: 2}", 4, 2}, {"{fileType: 'jpg', quality: 0.9}", 8, 4}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.options);
        const std::string path = h.text("ctx.canvas.toTempFilePathSync(" + std::string(file.options) + ")");
        const std::string disk = toDiskPath(path);
        EXPECT_EQ(disk.rfind(roots.tmp(), 0), 0u) << disk;
        int width = 0, height = 0;
        PixelBlock pixels = decodeImageFile(disk, &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
        ASSERT_TRUE(pixels) << path;
        EXPECT_EQ(width, file.width);
        EXPECT_EQ(height, file.height);
        // Red on top, nothing below (resizing and JPEG blur the edge a little).
        const uint8_t* top = pixels.get();
        EXPECT_GT(top[0], 200);
        EXPECT_LT(top[1], 40);
        EXPECT_GT(top[3], 200);
        const uint8_t* bottom = pixels.get() + (height - 1) * width * 4;
        // Multiplying red by alpha lets the bottom row pass either as transparent or as an opaque
        // dark colour.
        EXPECT_LT(bottom[0] * bottom[3] / 255, 40);
    }
    // An impossible size gives an empty path rather than a file.
    EXPECT_EQ(h.text("ctx.canvas.toTempFilePathSync({width: 1e9, height: 1e9})"), "");
}

// readPixels counts rows from the texture's row 0. So texel(0, 0) being red shows the canvas's top
// row was uploaded without a flip.
TEST_P(Canvas2dDrawing, WebGLTakesA2dCanvasAsTextureSource) {
    Canvas2dHost h(GetParam(), R"(
var source = canvas2d(2, 2); source.fillStyle = 'red'; source.fillRect(0, 0, 2, 1);
source.fillStyle = 'lime'; source.fillRect(0, 1, 2, 1);
var gl = canvasContext(2, 2);
var texture = nearestTexture();
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source.canvas);
var framebuffer = gl.createFramebuffer();
gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
function texel(x, y) {
    var px = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
    return Array.prototype.join.call(px, ',');
}
)");
    // Texture row 0 holds the canvas's top row, as a browser uploads it.
    EXPECT_EQ(h.text("texel(0, 0)"), "255,0,0,255");
    EXPECT_EQ(h.text("texel(0, 1)"), "0,255,0,255");
}

// Setting the width discards the queued translated red fill and resets the state. The next
// fillRect is therefore black, opaque and at its own coordinates.
TEST_P(Canvas2dDrawing, SettingTheSizeClearsAndResetsTheContext) {
    Canvas2dHost h(
        GetParam(),
        "var ctx = canvas2d(10, 10); ctx.fillStyle = 'red'; ctx.translate(1, 1); ctx.fillRect(0, 0, 9, 9);"
        "ctx.canvas.width = 20; ctx.fillRect(15, 5, 2, 2);");
    EXPECT_EQ(h.pixel("ctx", 5, 5), "0,0,0,0") << "what was queued before the resize is gone";
    EXPECT_EQ(h.pixel("ctx", 15, 5), "0,0,0,255") << "black again, untranslated";
    EXPECT_EQ(h.text("ctx.fillStyle"), "#000000");
    // The new size is 20 × 10 pixels × 4 bytes = 800.
    EXPECT_EQ(h.text("ctx.getImageData(0, 0, 20, 10).data.length"), "800");
    // The same size again still clears, the browser's way to clear a canvas.
    h.text("ctx.canvas.height = ctx.canvas.height");
    EXPECT_EQ(h.pixel("ctx", 15, 5), "0,0,0,0");
}

// The test parameter is the host's batched flag: false names the suite Direct and true names it
// Batched.
INSTANTIATE_TEST_SUITE_P(DirectAndBatched, Canvas2dDrawing, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Batched" : "Direct";
                         });

}  // namespace
}  // namespace tavix
