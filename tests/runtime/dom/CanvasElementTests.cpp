/*
 * Checks how HTMLCanvasElement resizes its context, keeps its first context kind, and picks the
 * one main canvas whose sizes reach the screen. SetUp makes a RecordingEnvironment the current
 * DomEnvironment and registers factories that build RecordingCanvasContext for the 2D and WebGL
 * kinds, then loads the queries.html fixture. TearDown clears the main canvas before the DOM is
 * torn down and unregisters the factories and environment afterwards. canvasOf runs a script and
 * unwraps the native canvas, so tests act from script and check from C++.
 */
#include "runtime/dom/DomEnvironment.h"
#include "runtime/dom/HTMLCanvasElement.h"
#include "tests/runtime/dom/DomTestSupport.h"

namespace tavix::test {
namespace {

// Stands in for the 2D and WebGL contexts, which other layers build; it records resizes.
class RecordingCanvasContext : public CanvasContext {
public:
    RecordingCanvasContext(CoreObject* canvas, int kind) : CanvasContext(canvas, kind) {}
    // Records every size passed on, so tests can count resizes and read the last one.
    void resize(int width, int height) override { resizes.emplace_back(width, height); }
    // Returns a fixed URL per format, so a URL drawn by a context can be told apart from one the
    // element makes without a context.
    std::string toDataURL(bool jpeg, double) override {
        return jpeg ? "data:image/jpeg;base64,drawn" : "data:image/png;base64,drawn";
    }
    void makeCurrent() override {}
    void copyToTexture(uint32_t, uint32_t, int, uint32_t) override {}
    void copyToSubTexture(uint32_t, uint32_t, int, int, int) override {}
    int width() const override { return 0; }
    int height() const override { return 0; }
    CoreObject* createTexture() override { return nullptr; }

    std::vector<std::pair<int, int>> resizes;
};

// Factory registered for the 2D kind; its int argument is not used.
CanvasContext* make2d(HTMLCanvasElement* canvas, int) {
    return new RecordingCanvasContext(canvas, CanvasContext::Kind2D);
}

CanvasContext* makeWebGL(HTMLCanvasElement* canvas, int) {
    return new RecordingCanvasContext(canvas, CanvasContext::KindWebGL);
}

// Records what canvases report to the screen instead of showing it: each width, each height and
// each start size, in call order.
class RecordingEnvironment : public DomEnvironment {
public:
    void setCanvasWidth(int width) override { canvasWidths.push_back(width); }
    void setCanvasHeight(int height) override { canvasHeights.push_back(height); }
    void setCanvasStartSize(int width, int height) override { startSizes.emplace_back(width, height); }
    std::vector<int> canvasWidths;
    std::vector<int> canvasHeights;
    std::vector<std::pair<int, int>> startSizes;
};

class CanvasElementTest : public DomTest {
protected:
    void SetUp() override {
        DomTest::SetUp();
        // Installed before the fixture page loads, so the recorder is in place for every canvas
        // the page makes.
        DomEnvironment::setCurrent(&environment);
        HTMLCanvasElement::setContextFactory(CanvasContext::Kind2D, make2d);
        HTMLCanvasElement::setContextFactory(CanvasContext::KindWebGL, makeWebGL);
        document()->loadHtmlText("http://local/queries.html", readFixturePage("queries.html"));
    }
    void TearDown() override {
        // Clears the main canvas before DomTest::TearDown releases the page, so the environment is
        // left holding no canvas.
        environment.setMainCanvas(nullptr);
        DomTest::TearDown();
        HTMLCanvasElement::setContextFactory(CanvasContext::Kind2D, nullptr);
        HTMLCanvasElement::setContextFactory(CanvasContext::KindWebGL, nullptr);
        DomEnvironment::setCurrent(nullptr);
    }
    HTMLCanvasElement* canvasOf(const char* expression) {
        // Returns the native canvas behind the script result, or null when the result is not an
        // object.
        Variant result = context.scriptEngine()->evaluateScript(expression, "tavix://test/canvas.js");
        JSObjectRef object = asObject(ScriptValue{jsContext(), result.raw()});
        return object ? privateObject<HTMLCanvasElement>(object) : nullptr;
    }

    RecordingEnvironment environment;
};

// Setting -1, then 300, then 150 causes no resize at all, so neither the invalid width nor the
// unchanged default size reaches the context. After that, 640 and 480 each resize once, and the
// last resize is 640 × 480.
TEST_F(CanvasElementTest, SizeChangesResizeTheContextOnlyWhenTheyChangeSomething) {
    HTMLCanvasElement* canvas = canvasOf("var c = document.getElementById('stage'); c");
    ASSERT_NE(canvas, nullptr);
    auto* context2d = static_cast<RecordingCanvasContext*>(canvas->getContext(CanvasContext::Kind2D, 7));
    ASSERT_NE(context2d, nullptr);
    eval("c.width = -1; c.width = 300; c.height = 150;");
    EXPECT_TRUE(context2d->resizes.empty());
    eval("c.width = 640; c.height = 480;");
    EXPECT_EQ(eval("c.width + 'x' + c.height"), "640x480");
    ASSERT_EQ(context2d->resizes.size(), 2u);
    EXPECT_EQ(context2d->resizes.back(), std::make_pair(640, 480));
    EXPECT_EQ(eval("c.toDataURL()"), "data:image/png;base64,drawn");
}

// The first getContext fixes the kind. Asking for WebGL again returns the same context, while 2D
// returns null, and so does the unknown kind 5.
TEST_F(CanvasElementTest, ACanvasKeepsItsFirstContextKind) {
    HTMLCanvasElement* canvas = canvasOf("document.getElementById('stage')");
    ASSERT_NE(canvas, nullptr);
    CanvasContext* webgl = canvas->getContext(CanvasContext::KindWebGL, 7);
    ASSERT_NE(webgl, nullptr);
    EXPECT_EQ(canvas->getContext(CanvasContext::KindWebGL, 7), webgl);
    EXPECT_EQ(canvas->getContext(CanvasContext::Kind2D, 7), nullptr);
    EXPECT_EQ(canvas->getContext(5, 7), nullptr);
}

// A canvas already in the page becomes main on its first getContext, and from then on width
// changes made in script are reported to the screen.
TEST_F(CanvasElementTest, CanvasInThePageBecomesTheMainCanvasOnFirstContext) {
    HTMLCanvasElement* canvas = canvasOf("document.getElementById('stage')");
    ASSERT_NE(canvas, nullptr);
    canvas->getContext(CanvasContext::Kind2D, 7);
    EXPECT_EQ(environment.mainCanvas(), canvas);
    EXPECT_TRUE(canvas->isMain());
    eval("document.getElementById('stage').width = 800");
    EXPECT_EQ(environment.canvasWidths, std::vector<int>{800});
}

// The new main canvas brings its own size to the screen: one never sized is 300 x 150 there, not
// the size the one before was given (which it once kept).
TEST_F(CanvasElementTest, CreatedMainCanvasReplacesThePreviousOne) {
    // Each canvas made with create(true) here becomes main at once, so the second displaces the
    // first.
    ObjectRef<HTMLCanvasElement> first = ObjectRef<HTMLCanvasElement>::adopt(HTMLCanvasElement::create(true));
    first->setWidth(640);
    first->setHeight(480);
    // Cleared so that only the start size the second canvas reports is left.
    environment.startSizes.clear();
    ObjectRef<HTMLCanvasElement> second =
        ObjectRef<HTMLCanvasElement>::adopt(HTMLCanvasElement::create(true));
    EXPECT_FALSE(first->isMain());
    EXPECT_TRUE(second->isMain());
    EXPECT_EQ(environment.mainCanvas(), second.get());
    EXPECT_EQ(environment.startSizes, (std::vector<std::pair<int, int>>{{300, 150}}));
    // 640 was reported while the first canvas was main; the second is never sized, so it adds no
    // width.
    EXPECT_EQ(environment.canvasWidths, std::vector<int>{640}) << "no size of the game's is reported for it";
    // The displaced canvas never got a context, so it yields the empty data URL.
    EXPECT_EQ(first->toDataURL(), "data:,");
}

// While native rendering has started, an appended canvas does not become main. Once that is
// cleared, the same append makes the canvas main and marks it added to the document.
TEST_F(CanvasElementTest, AppendedCanvasBecomesMainOnlyBeforeTheDisplayListTookTheScreen) {
    environment.setNativeRenderStarted(true);
    eval("var late = document.createElement('canvas'); document.getElementById('main').appendChild(late);");
    EXPECT_EQ(environment.mainCanvas(), nullptr);
    environment.setNativeRenderStarted(false);
    HTMLCanvasElement* canvas = canvasOf(
        "var early = document.createElement('canvas'); document.getElementById('main').appendChild(early); "
        "early");
    EXPECT_EQ(environment.mainCanvas(), canvas);
    EXPECT_TRUE(canvas->addedToDocument());
}

// One rule picks the main canvas: the first to join the page, itself or inside a box that joins
// it. Canvases that never join (a probe for the driver, one in a detached box) do not take it, and
// the canvas's script wrapper hears when it does ("onBecomeMain").
TEST_F(CanvasElementTest, OnlyACanvasThatJoinsThePageBecomesMain) {
    eval(
        "var heard = [];"
        "var probe = document.createElement('canvas');"
        "var box = document.createElement('div'); var boxed = document.createElement('canvas');"
        "boxed.onBecomeMain = function () { heard.push('boxed'); };"
        "box.appendChild(boxed);");
    // A WebGL context alone does not make the loose probe main.
    canvasOf("probe")->getContext(CanvasContext::KindWebGL, 7);
    EXPECT_EQ(environment.mainCanvas(), nullptr) << "neither a loose canvas nor one in a detached box";
    // Appending the box brings `boxed` into the page, which makes it main and calls its
    // onBecomeMain handler.
    eval("document.getElementById('main').appendChild(box);");
    EXPECT_EQ(environment.mainCanvas(), canvasOf("boxed"));
    EXPECT_EQ(eval("heard.join()"), "boxed");
    eval("var later = document.createElement('canvas'); document.getElementById('main').appendChild(later);");
    EXPECT_EQ(environment.mainCanvas(), canvasOf("boxed")) << "the first one keeps it";
}

// The screen learns the sizes the game gave its canvas, whether it gave them before or after the
// canvas became the main one; the initial 300 x 150 is no size the game gave.
TEST_F(CanvasElementTest, SizesSetBeforeBecomingMainReachTheScreenWhenItDoes) {
    const struct {
        const char* name;
        const char* script;  // makes `c` and appends it
        std::vector<int> widths;
        std::vector<int> heights;
    } rows[] = {
        {"sized, then appended",
         "var c = document.createElement('canvas'); c.width = 640; c.height = 480;"
         "document.getElementById('main').appendChild(c);",
         {640},
         {480}},
        {"width only, then appended",
         "var c = document.createElement('canvas'); c.width = 640;"
         "document.getElementById('main').appendChild(c);",
         {640},
         {}},
        {"appended, then sized",
         "var c = document.createElement('canvas'); document.getElementById('main').appendChild(c);"
         "c.width = 640; c.height = 480;",
         {640},
         {480}},
        // The initial size given again is a size the game gave (a 200 x 150 canvas drew nothing
        // when the screen never learnt its height).
        {"given its initial size, then appended",
         "var c = document.createElement('canvas'); c.width = 300; c.height = 150;"
         "document.getElementById('main').appendChild(c);",
         {300},
         {150}},
        {"appended, then given its initial height",
         "var c = document.createElement('canvas'); document.getElementById('main').appendChild(c);"
         "c.width = 200; c.height = 150;",
         {200},
         {150}},
        {"never sized",
         "var c = document.createElement('canvas'); document.getElementById('main').appendChild(c);",
         {},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts with no main canvas and empty records, so its new `c` becomes main and
        // reports only its own sizes. A width set alone reports no height, and a canvas never
        // sized reports nothing.
        environment.setMainCanvas(nullptr);
        environment.canvasWidths.clear();
        environment.canvasHeights.clear();
        eval(row.script);
        ASSERT_TRUE(canvasOf("c")->isMain());
        EXPECT_EQ(environment.canvasWidths, row.widths);
        EXPECT_EQ(environment.canvasHeights, row.heights);
    }
    // A canvas that never becomes the main one reports nothing.
    environment.canvasWidths.clear();
    // `other` joins the page after a main canvas exists, so it never becomes main and its width of
    // 10 is not reported.
    eval(
        "var other = document.createElement('canvas'); other.width = 10;"
        "document.getElementById('main').appendChild(other);");
    EXPECT_TRUE(environment.canvasWidths.empty());
}

}  // namespace
}  // namespace tavix::test
