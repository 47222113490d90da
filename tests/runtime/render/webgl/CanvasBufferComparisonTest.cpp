// WebGL drawing buffers against Chromium, direct calls and batched: a page canvas given the size it
// starts with, drawn as a sprite batcher draws (pages/webgl-initial-size), and contexts made
// without alpha, whose pixels are opaque wherever a page can see them (pages/webgl-opaque), and the
// drawing buffer between frames (pages/webgl-frame-clear, webgl-frame-depth and their preserved
// forms), a picture drawn once (pages/webgl-draw-once), the boxes a canvas starts with (pages/webgl-viewport), the framebuffer attachment
// queries (pages/webgl-attachments), the depth and stencil buffers asked for
// (pages/webgl-depth-stencil), the version texts (pages/webgl-strings), state queries and errors
// (pages/webgl-state), texture uploads from each kind of source (pages/webgl-uploads) and undefined,
// NaN and infinite arguments (pages/canvas2d-numbers, webgl-numbers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runtime/render/webgl/BrowserComparison.h"
#include "tests/runtime/render/webgl/ImageComparison.h"

namespace {

using namespace tavix::pagerun;
using namespace tavix::webgltest;

class CanvasBufferComparison : public BrowserComparison {
protected:
    // The page's lines in Chromium, then the same lines from tavix-player direct and batched, each
    // run until the page's `ready` line.
    // `pageFails`: the page makes failing calls on purpose, which the runtime logs as errors.
    void expectSameLines(PageRun& run, const PageResult& browser, const std::string& prefix,
                         const std::string& ready, bool pageFails = false) const {
        const std::vector<std::string> expected = linesWith(browser, prefix);
        for (bool batched : {false, true}) {
            SCOPED_TRACE(batched ? "batched" : "direct");
            run.screenshot = run.directory + (batched ? "/tavix-batched.png" : "/tavix-direct.png");
            const PageResult player = runPlayer(run, batched, ready);
            ASSERT_EQ(player.failure, "");
            EXPECT_EQ(linesWith(player, prefix), expected) << consoleText(player);
            if (!pageFails) {
                EXPECT_EQ(runtimeErrors(player), "");
            }
        }
    }
    // The direct and batched screenshots of `run` within 8/255 of Chromium's but for 0.5% of pixels.
    static void expectScreenshotsAsChromium(const PageRun& run) {
        const oskit::gl::Image expected = loadPng(run.directory + "/chromium.png");
        for (const char* name : {"direct", "batched"}) {
            SCOPED_TRACE(name);
            const oskit::gl::Image image = loadPng(run.directory + "/tavix-" + name + ".png");
            const auto difference = compareImages(expected, image, 8);
            writeDifference(expected, image, 8, run.directory + "/diff-" + name + ".png");
            EXPECT_TRUE(difference.within(0.005)) << difference.describe(8) << "; images in " << run.directory;
        }
    }
    // A page that logs "PREFIX... lines" and "PREFIXdone" once, without animation frames: Chromium
    // must log `expected` (the line that shows the case), then the player logs what Chromium did.
    void expectAsInChromium(const std::string& page, const std::string& prefix, const std::string& expected,
                            bool pageFails = false) const {
        PageRun run = pageRun("/x/" + page + ".html", page + "-comparison");
        const PageResult browser = runChromium(run, prefix + "done");
        ASSERT_EQ(browser.failure, "");
        ASSERT_TRUE(sawLine(browser, prefix + "done")) << consoleText(browser);
        ASSERT_TRUE(sawLine(browser, expected)) << consoleText(browser);
        expectSameLines(run, browser, prefix, prefix + "done", pageFails);
    }
};

}  // namespace

// A 300 x 150 canvas (its initial size, set again) that fills the screen: the quads it draws every
// frame land where Chromium puts them. The screen once never learnt the height, mapped the viewport
// 150 times too tall and drew nothing.
TEST_F(CanvasBufferComparison, CanvasGivenItsInitialSizeDrawsAsInChromium) {
    PageRun run = pageRun("/x/webgl-initial-size.html", "webgl-initial-size-comparison");
    run.width = 300;
    run.height = 150;
    const PageResult browser = runChromium(run, "size: done");
    ASSERT_EQ(browser.failure, "");
    ASSERT_TRUE(sawLine(browser, "size: done")) << consoleText(browser);
    ASSERT_EQ(linesWith(browser, "size: drawn viewport=0,0,300,150 lit=15360 error=0").size(), 1u)
        << consoleText(browser);
    expectSameLines(run, browser, "size: ", "size: done");
    expectScreenshotsAsChromium(run);
}

// Clears and draws with alpha below one read back opaque from a context made with {alpha: false},
// on the page's canvas and off the page; a framebuffer of such a context keeps its alpha.
TEST_F(CanvasBufferComparison, ContextWithoutAlphaReadsBackOpaqueAsInChromium) {
    expectAsInChromium("webgl-opaque", "opaque: ", "opaque: page canvas cleared to 0,0,0,0 0,0,0,255 error=0");
}

// After a frame is shown the drawing buffer starts cleared, outside the page's scissor box and
// despite its colour mask, which stay as the page set them with its clear colour; depth and stencil
// start cleared too, despite the page's depth and stencil masks and clear values (once only the
// colour was). With preserveDrawingBuffer the picture, depth and stencil stay.
TEST_F(CanvasBufferComparison, DrawingBufferBetweenFramesAsInChromium) {
    const struct {
        const char* page;
        const char* folder;
        const char* prefix;
        const char* expectedLine;
    } cases[] = {
        {"/x/webgl-frame-clear.html", "webgl-frame-clear-comparison", "frame: ", "frame: pixel 10,10 0,0,0,0"},
        {"/x/webgl-preserve.html", "webgl-preserve-comparison", "frame: ", "frame: pixel 10,10 255,0,0,255"},
        {"/x/webgl-frame-depth.html", "webgl-frame-depth-comparison", "depth: ",
         "depth: after a stencil-tested quad 0,255,0,255"},
        {"/x/webgl-frame-depth-preserve.html", "webgl-frame-depth-preserve-comparison", "depth: ",
         "depth: after a stencil-tested quad 0,0,255,255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const std::string done = std::string(c.prefix) + "done";
        PageRun run = pageRun(c.page, c.folder);
        const PageResult browser = runChromium(run, done);
        ASSERT_EQ(browser.failure, "");
        ASSERT_TRUE(sawLine(browser, done)) << consoleText(browser);
        ASSERT_TRUE(sawLine(browser, c.expectedLine)) << consoleText(browser);
        expectSameLines(run, browser, c.prefix, done);
    }
}

// A page that draws once and then nothing more (its animation frames ended, or it drew while
// loading or in a timer and never asked for one, or in a timer beside animation frames that draw
// nothing) keeps showing its picture, as in Chromium; the screen once turned black in the frames
// after.
TEST_F(CanvasBufferComparison, PictureDrawnOnceStaysShownAsInChromium) {
    for (const std::string page :
         {"webgl-draw-once", "webgl-draw-once-load", "webgl-draw-once-timer", "webgl-draw-once-idle"}) {
        SCOPED_TRACE(page);
        PageRun run = pageRun("/x/" + page + ".html", page + "-comparison");
        run.width = 64;
        run.height = 64;
        const PageResult browser = runChromium(run, "once: done");
        ASSERT_EQ(browser.failure, "");
        ASSERT_TRUE(sawLine(browser, "once: done")) << consoleText(browser);
        expectSameLines(run, browser, "once: ", "once: done");
        ASSERT_EQ(loadPng(run.directory + "/chromium.png").pixel(32, 32)[1], 255) << "images in " << run.directory;
        expectScreenshotsAsChromium(run);
    }
}

// Resizing a canvas keeps the page's texture and framebuffer bindings and the framebuffer's texture;
// the drawing buffer starts cleared (but not when the size it has is set again). An off-page canvas
// once came back with its own colour texture bound and attached to the page's framebuffer; the
// page's canvas kept its old picture.
TEST_F(CanvasBufferComparison, ResizeKeepsThePagesBindingsAsInChromium) {
    expectAsInChromium("webgl-resize", "resize: ", "resize: canvas off the page framebuffer 0,255,0,255");
}

// A canvas that never sets a viewport, on the page without a size of its own and off the page:
// the viewport and scissor box start as its drawing buffer and keep what they were through a
// resize (a canvas off the page once had its viewport set over the new size).
TEST_F(CanvasBufferComparison, BoxesStartAsTheDrawingBufferAndOutliveAResizeAsInChromium) {
    expectAsInChromium("webgl-viewport", "viewport: ", "viewport: page canvas start red 45000 of 45000 error=0");
}

// The attachment queries answer the page's own texture and renderbuffer objects, with a texture's
// level and cube map face, and forget a deleted texture (once the query answered nothing at all).
TEST_F(CanvasBufferComparison, AttachmentQueriesAnswerThePagesObjectsAsInChromium) {
    expectAsInChromium("webgl-attachments", "attach: ",
                       "attach: attached colour type=TEXTURE/0 object=the page's texture/0", true);
}

// Depth and stencil as the context asked for them, on the page's canvas (each pair of flags) and
// off the page, before and after a resize: the bits getParameter gives and what a depth-tested and
// a stencil-tested quad leave. An off-page canvas once had no depth buffer at all, and a stencil
// buffer only after its first resize; the page's canvas showed a stencil buffer it was made without.
TEST_F(CanvasBufferComparison, DepthAndStencilBuffersAsAskedForAsInChromium) {
    expectAsInChromium("webgl-depth-stencil", "ds: ",
                       "ds: off the page default attributes depth=true stencil=false bits depth=24 stencil=0 "
                       "depth-tested 0,0,255,255 enabled=true stencil-tested 0,255,0,255 enabled=true error=0");
    const struct {
        const char* query;
        const char* folder;
        const char* expected;
    } pageCanvas[] = {
        {"?depth=true&stencil=false", "depth",
         "ds: page canvas attributes depth=true stencil=false bits depth=24 stencil=0 "
         "depth-tested 0,0,255,255 enabled=true stencil-tested 0,255,0,255 enabled=true error=0"},
        {"?depth=true&stencil=true", "both",
         "ds: page canvas attributes depth=true stencil=true bits depth=24 stencil=8 "
         "depth-tested 0,0,255,255 enabled=true stencil-tested 0,0,255,255 enabled=true error=0"},
        {"?depth=false&stencil=false", "neither",
         "ds: page canvas attributes depth=false stencil=false bits depth=0 stencil=0 "
         "depth-tested 255,0,0,255 enabled=true stencil-tested 0,255,0,255 enabled=true error=0"},
        {"?depth=false&stencil=true", "stencil",
         "ds: page canvas attributes depth=false stencil=true bits depth=0 stencil=8 "
         "depth-tested 255,0,0,255 enabled=true stencil-tested 0,0,255,255 enabled=true error=0"},
    };
    for (const auto& c : pageCanvas) {
        SCOPED_TRACE(c.query);
        PageRun run = pageRun(std::string("/x/webgl-depth-stencil-page.html") + c.query,
                              std::string("webgl-depth-stencil-page-") + c.folder + "-comparison");
        const PageResult browser = runChromium(run, "ds: done");
        ASSERT_EQ(browser.failure, "");
        ASSERT_TRUE(sawLine(browser, c.expected)) << consoleText(browser);
        expectSameLines(run, browser, "ds: ", "ds: done");
    }
}

// VENDOR and RENDERER are a browser's texts, and VERSION and SHADING_LANGUAGE_VERSION start as a
// browser's do (they once gave the driver's own texts, which engines misread).
TEST_F(CanvasBufferComparison, VersionTextsAsInChromium) {
    expectAsInChromium("webgl-strings", "strings: ", "strings: renderer WebKit WebGL");
}

// The object, attribute and uniform queries answer booleans, numbers, typed arrays, the source and
// null as Chromium does (they once answered 0 for a failed compile, which `=== false` misses, ""
// for every source and undefined for attributes and uniforms); the
// store names and short uniform arrays raise Chromium's errors, and a 2 GiB buffer is refused at
// once.
TEST_F(CanvasBufferComparison, QueriesAndErrorCodesAsInChromium) {
    expectAsInChromium("webgl-queries", "queries: ", "queries: shader compiled boolean true error=0", true);
}

// undefined, NaN and infinite numbers: 2D path, rectangle, transform and image calls with one draw
// nothing and change nothing, and the number properties keep their values, as in Chromium (undefined
// once read as 0: lineTo(undefined, 5) drew to (0, 5)); clearRect with one clears nothing (it once
// took integers and cleared from 0) and fractional edges keep part of their alpha; fillText with a
// widest width that is not above 0 draws nothing and squeezes wider text; arcTo starts where the
// last call that was not ignored ended; clearRect clears to transparent black whatever the composite
// mode, alpha and shadow, and only inside the clip. WebGL float arguments pass them on, plain arrays
// too (vectors and matrices), and integer arguments take 0 (uniform1f(undefined) once set 0,
// uniform2fv([NaN, 2]) 0,2).
TEST_F(CanvasBufferComparison, UndefinedAndNonFiniteNumbersAsInChromium) {
    expectAsInChromium("canvas2d-numbers", "numbers: ", "numbers: lineTo undefined 0100100");
    expectAsInChromium("webgl-numbers", "numbers: ", "numbers: undefined uniform1f NaN uniform2f NaN,2 uniform1i 0 "
                                                     "vertexAttrib4f NaN,1,2,3");
}

// A new context's state as getParameter answers it (type and value), the same after setting each
// name, the one error each refused call leaves (cleared by reading it), shader precisions, context
// attributes, the extensions engines look for, and what a lost context answers until restored.
TEST_F(CanvasBufferComparison, StateQueriesAndErrorsAsInChromium) {
    expectAsInChromium("webgl-state", "state: ", "state: initial BLEND boolean false error=0", true);
}

// Texture uploads from typed arrays, ImageData, images, 2D and WebGL canvases under each unpack
// flag, in each format and type, read back texel for texel: the pixels and errors are Chromium's.
// (ImageData once uploaded a black texel; 2D canvases came premultiplied when straight alpha was
// asked for; luminance and alpha from a picture were its grey; luminance-alpha and 16-bit arrays
// were not premultiplied; RGBA pictures with UNPACK_ALIGNMENT 8 and an odd width came skewed; a
// refused picture upload gave the wrong error, and an image still loading left a transparent
// texel where Chromium refuses the call.)
TEST_F(CanvasBufferComparison, TextureUploadsFromEverySourceAsInChromium) {
    expectAsInChromium("webgl-uploads", "uploads: ", "uploads: imagedata flipped error=0 200,100,50,0", true);
}
