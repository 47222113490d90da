// The adapter's 2D contexts over the native class in the real host: properties, colours, fonts,
// image data and the errors a browser gives, read back from script.
#include <gtest/gtest.h>

#include "tests/runtime/render/canvas2d/Canvas2dHost.h"

namespace tavix {
namespace {

using canvas2dtest::Canvas2dHost;

TEST(Canvas2dAdapter, ContextIsOnePerCanvasAndKnowsItsCanvas) {
    Canvas2dHost h(
        "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
        "var ctx = canvas.getContext('2d');");
    // Asking again returns the same object, not a new wrapper.
    EXPECT_EQ(h.text("String(ctx === canvas.getContext('2d'))"), "true");
    EXPECT_EQ(h.text("String(ctx.canvas === canvas)"), "true");
    EXPECT_EQ(h.text("String(canvas.getContext('webgl'))"), "null") << "a canvas keeps its first kind";
    EXPECT_EQ(h.text("String(ctx instanceof CanvasRenderingContext2D)"), "true");
}

TEST(Canvas2dAdapter, FreshContextReportsTheBrowsersDefaults) {
    Canvas2dHost h("var ctx = canvas2d(10, 10);");
    EXPECT_EQ(h.text("ctx.fillStyle"), "#000000");
    EXPECT_EQ(h.text("ctx.strokeStyle"), "#000000");
    EXPECT_EQ(h.text("ctx.font"), "10px sans-serif");
    EXPECT_EQ(h.text("ctx.globalCompositeOperation"), "source-over");
    EXPECT_EQ(h.text("String(ctx.lineWidth) + ctx.lineCap + ctx.lineJoin + ctx.textAlign + ctx.textBaseline"),
              "1buttmiterstartalphabetic");
    // A fill without any style set is black, as in a browser.
    h.text("ctx.fillRect(0, 0, 10, 10)");
    // pixel reads red, green, blue and alpha as comma-separated bytes.
    EXPECT_EQ(h.pixel("ctx", 5, 5), "0,0,0,255");
}

TEST(Canvas2dAdapter, ColourTextBecomesPackedColours) {
    Canvas2dHost h(
        "var parse = tavix_native._adapter.parseColor;"
        "function hex(text) { var v = parse(text); return v === null ? 'none' : "
        "('00000000' + v.toString(16)).slice(-8); }");
    // Each expected value is RRGGBBAA, padded by hex() to eight digits. Short forms double each
    // digit, so "#1234" gives 11223344. Channels clamp, so 300 gives ff and -5 gives 00. Alpha
    // rounds, so 0.5 gives 80 and 0.25 gives 40. Unparsable text comes back null and shows as
    // "none".
    const std::pair<const char*, const char*> rows[] = {
        {"#f00", "ff0000ff"},
        {"#F00", "ff0000ff"},
        {"#11223344", "11223344"},
        {"#1234", "11223344"},
        {"#102030", "102030ff"},
        {"rgb(255,128,0)", "ff8000ff"},
        {"rgba(0,0,255,0.5)", "0000ff80"},
        {"rgb(300, -5, 0)", "ff0000ff"},
        {"rgb(255 0 0 / 50%)", "ff000080"},
        {"rgb(100%, 0%, 0%)", "ff0000ff"},
        {"hsl(120,100%,50%)", "00ff00ff"},
        {"hsla(240, 100%, 50%, 0.25)", "0000ff40"},
        {"red", "ff0000ff"},
        {"CornflowerBlue", "6495edff"},
        {"transparent", "00000000"},
        {"hsl(120, 100, 50)", "none"},
        {"#12345", "none"},
        {"nonsense", "none"},
    };
    for (const auto& [text, expected] : rows) {
        // The row's text is streamed into the failure message, so a failing row is named.
        EXPECT_EQ(h.text(std::string("hex('") + text + "')"), expected) << text;
    }
}

TEST(Canvas2dAdapter, StylesThatAreNoColourLeaveTheStyle) {
    // The text, the number and the pattern made from null are each ignored, so the red set first
    // is still in effect for the fill.
    Canvas2dHost h(
        "var ctx = canvas2d(10, 10); ctx.fillStyle = 'red'; ctx.fillStyle = 'no colour';"
        "ctx.fillStyle = 42; ctx.fillStyle = ctx.createPattern(null, 'repeat');"
        "ctx.fillRect(0, 0, 10, 10);");
    // Read back as a browser writes the colour.
    EXPECT_EQ(h.text("ctx.fillStyle"), "#ff0000");
    EXPECT_EQ(h.pixel("ctx", 5, 5), "255,0,0,255");
}

TEST(Canvas2dAdapter, LineWidthTakesPositiveNumbersOnly) {
    Canvas2dHost h(
        "var ctx = canvas2d(10, 10); var sent = [];"
        "spy('nativeSetLineWidth', function (w) { sent.push(w); });");
    // None of 0, -1, 'wide' or NaN reaches native code, and the width stays 1.
    h.text("ctx.lineWidth = 0; ctx.lineWidth = -1; ctx.lineWidth = 'wide'; ctx.lineWidth = NaN;");
    EXPECT_EQ(h.text("ctx.lineWidth + '|' + sent.join(',')"), "1|");
    // The string '3' is converted and sent as 3.
    h.text("ctx.lineWidth = '3'; ctx.lineWidth = 2.5;");
    EXPECT_EQ(h.text("ctx.lineWidth + '|' + sent.join(',')"), "2.5|3,2.5");
}

TEST(Canvas2dAdapter, UnchangedValuesAndUnknownOperationsSendNothing) {
    Canvas2dHost h(
        "var ctx = canvas2d(10, 10); var calls = [];"
        "spy('nativeSetGlobalAlpha', function (a) { calls.push('alpha ' + a); });"
        "spy('nativeSetComposite', function (c) { calls.push('composite ' + c); });");
    // globalAlpha = 1 matches the default and the second 0.5 repeats the first, so neither is
    // sent; 2 is out of range and is dropped. 'Multiply' is not accepted, and 'lighter' is sent
    // once, as 9.
    h.text(
        "ctx.globalAlpha = 1; ctx.globalAlpha = 0.5; ctx.globalAlpha = 0.5; ctx.globalAlpha = 2;"
        "ctx.globalCompositeOperation = 'Multiply'; ctx.globalCompositeOperation = 'lighter';"
        "ctx.globalCompositeOperation = 'lighter';");
    EXPECT_EQ(h.text("calls.join(';')"), "alpha 0.5;composite 9");
    EXPECT_EQ(h.text("ctx.globalCompositeOperation + ' ' + ctx.globalAlpha"), "lighter 0.5");
}

TEST(Canvas2dAdapter, FontSendsTheNameOnceAndTheSizeAndStyleWhenTheyChange) {
    Canvas2dHost h(
        "var ctx = canvas2d(10, 10); var calls = [];"
        "spy('nativeSetFontPath', function (n) { calls.push('path ' + n); });"
        "spy('nativeSetFontInfo', function (s, b, i) { calls.push('info ' + s + ' ' + b + ' ' + i); });");
    // The repeated font sends nothing, and 'italic 12px Arial' keeps the family, so only its info
    // is sent. A quoted family list is sent whole as the path, and 'no size here' is ignored,
    // leaving the previous font.
    h.text(
        "ctx.font = 'bold 20px Arial'; ctx.font = 'bold 20px Arial'; ctx.font = 'italic 12px Arial';"
        "ctx.font = '16px \"Microsoft YaHei\", sans-serif'; ctx.font = 'no size here';");
    EXPECT_EQ(h.text("calls.join(';')"),
              "path Arial;info 20 true false;info 12 false true;"
              "path \"Microsoft YaHei\", sans-serif;info 16 false false");
    EXPECT_EQ(h.text("ctx.font"), "16px \"Microsoft YaHei\", sans-serif");
}

TEST(Canvas2dAdapter, DrawImageReportsTheBrowsersErrors) {
    Canvas2dHost h(
        "var ctx = canvas2d(10, 10); var image = new tavix_native.Image();"
        "function error(f) { try { f(); return 'none'; } catch (e) { return e.name; } }");
    // A null image, or an image with no coordinates, throws TypeError; a plain object with
    // coordinates throws nothing and draws nothing.
    EXPECT_EQ(h.text("error(function () { ctx.drawImage(null, 0, 0); })"), "TypeError");
    EXPECT_EQ(h.text("error(function () { ctx.drawImage(image); })"), "TypeError");
    EXPECT_EQ(h.text("error(function () { ctx.drawImage(image, 0, 0); })"), "none");
    EXPECT_EQ(h.text("error(function () { ctx.drawImage({}, 0, 0); })"), "none") << "no image: nothing";
}

TEST(Canvas2dAdapter, NeutralFeaturesKeepTheirValuesAndNeverThrow) {
    Canvas2dHost h("var ctx = canvas2d(10, 10);");
    // These features store what they are given and read it back, the colour written as a browser
    // writes it.
    EXPECT_EQ(h.text("ctx.setLineDash([4, 2]); ctx.shadowBlur = 5; ctx.shadowColor = 'red';"
                     "ctx.getLineDash().join(',') + ' ' + ctx.shadowBlur + ' ' + ctx.shadowColor"),
              "4,2 5 #ff0000");
    EXPECT_EQ(h.text("String(ctx.isPointInPath(1, 1)) + ctx.imageSmoothingEnabled"), "falsetrue");
    EXPECT_EQ(h.text("typeof ctx.createPattern(null, 'repeat').setTransform"), "function");
    EXPECT_EQ(h.text("JSON.stringify(ctx.getContextAttributes())"), "{\"alpha\":true}");
}

TEST(Canvas2dAdapter, MeasureTextGivesTheWidth) {
    Canvas2dHost h("var ctx = canvas2d(10, 10); ctx.font = '20px sans-serif';");
    const double one = h.number("ctx.measureText('Hello').width");
    EXPECT_GT(one, 30);
    EXPECT_LT(one, 70);
    // Two words with a space between them are wider than twice one word, since the space adds
    // width.
    EXPECT_GT(h.number("ctx.measureText('Hello Hello').width"), one * 2);
    EXPECT_EQ(h.number("ctx.measureText('').width"), 0);
    h.text("ctx.font = '40px sans-serif'");
    // Doubling the font size doubles the width to within one unit.
    EXPECT_NEAR(h.number("ctx.measureText('Hello').width"), one * 2, 1);
}

TEST(Canvas2dAdapter, ImageDataHasTheBrowsersShape) {
    Canvas2dHost h(
        "var ctx = canvas2d(10, 10);"
        "function error(f) { try { f(); return 'none'; } catch (e) { return e.name; } }");
    EXPECT_EQ(
        h.text("var d = ctx.createImageData(3, 2); d.width + 'x' + d.height + ' ' + d.data.length + ' ' +"
               "(d.data instanceof Uint8ClampedArray) + ' ' + (d instanceof ImageData)"),
        "3x2 24 true true");
    EXPECT_EQ(h.text("var e = ctx.createImageData(d); e.width + 'x' + e.height"), "3x2");
    // A size of zero or NaN falls back to 1 by 1.
    EXPECT_EQ(h.text("var n = ctx.createImageData(0, NaN); n.width + 'x' + n.height"), "1x1");
    // A negative width of -2 gives a width of 2; a width of zero instead throws IndexSizeError.
    EXPECT_EQ(h.text("var g = ctx.getImageData(5, 5, -2, 3); g.width + 'x' + g.height"), "2x3");
    EXPECT_EQ(h.text("error(function () { ctx.getImageData(0, 0, 0, 5); })"), "IndexSizeError");
}

// The native side reached directly: converting a number or the text runs script, which can shrink
// a resizable buffer under the array the call reads or writes. The call takes the array as it is
// once the other arguments are converted, so nothing is read or written past its end.
TEST(Canvas2dAdapter, NativeCallsTakeTheirArraysAfterTheOtherArguments) {
    // shrinking(value) returns a resizable 4096-byte buffer and an argument whose conversion
    // resizes that buffer to 0 and then yields value.
    Canvas2dHost h(
        "var ctx = canvas2d(4, 4); ctx.fillStyle = 'red'; ctx.fillRect(0, 0, 4, 4);"
        "var n = tavix_native._adapter.canvas2d.nativeOf(ctx);"
        "function shrinking(value) { var b = new ArrayBuffer(4096, {maxByteLength: 8192});"
        "  var shrink = function () { b.resize(0); return value; };"
        "  return {buffer: b, arg: {valueOf: shrink, toString: shrink}}; }");
    // Each call passes its array before the shrinking argument, and the expression reads the byte
    // length afterwards.
    const char* calls[] = {
        "var s = shrinking(4); n.nativeGetImageData(0, 0, s.arg, 4, new Uint8Array(s.buffer)); s.buffer.byteLength",
        "var s = shrinking('text'); n.nativeMeasureText(s.arg, new Float64Array(s.buffer)); s.buffer.byteLength",
        "var s = shrinking(1); n.nativePutImageData(new Uint8Array(s.buffer), s.arg, 1, 0, 0, 0, 0, 1, 1);"
        " s.buffer.byteLength",
        // A rectangle of path words, filled: the emptied words must not draw it.
        "var s = shrinking(6); new Float64Array(s.buffer).set([1, 7, 0, 0, 4, 4]);"
        " n.nativeRunPath(new Float64Array(s.buffer), s.arg, 1); s.buffer.byteLength",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        // "0" shows that converting the argument did empty the buffer during the call.
        EXPECT_EQ(h.text(call), "0");
    }
    // The red fill is still there, so neither putImageData nor the path drew anything over it.
    EXPECT_EQ(h.pixel("ctx", 0, 0), "255,0,0,255") << "no pixel came from the emptied buffer";
}

}  // namespace
}  // namespace tavix
