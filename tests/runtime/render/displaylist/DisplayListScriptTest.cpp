// The display-list script classes and the nr functions of tavix_native, in a running engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/render/gl/ScreenMetrics.h"
#include "runtime/render/displaylist/BitmapNode.h"
#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayListApi.h"
#include "runtime/render/displaylist/DisplayListScriptClasses.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "runtime/render/displaylist/NativeRenderer.h"
#include "runtime/render/displaylist/RenderBuffer.h"
#include "tests/runtime/core/ScriptTestSupport.h"
#include "tests/support/CommaDecimalLocale.h"

namespace tavix {
namespace {

// Records what the API asks of the renderer; flush runs the release queue as a renderer does.
class RecordingRenderer : public NativeRenderer {
public:
    // The latest renderer built becomes s_current so the fixture can reach the renderer the
    // engine's factory made; the destructor clears it.
    explicit RecordingRenderer(DisplayList& list) : m_list(list) { s_current = this; }
    ~RecordingRenderer() override { s_current = nullptr; }

    void init() override { calls.push_back("init"); }
    void begin() override { calls.push_back("begin"); }
    void clear() override { calls.push_back("clear"); }
    // The node id is logged and the matrix kept, so tests can compare it with the screen scale and
    // offsets.
    void render(DisplayNode& node, const Matrix& matrix) override {
        calls.push_back("render " + std::to_string(node.id()));
        lastMatrix = matrix;
    }
    // Flushing runs the list's release queue, which is what removes collected bitmap data, nodes
    // and filters at the end of a frame.
    void flush() override {
        calls.push_back("flush");
        m_list.releaseQueue().flush();
    }
    // Sizes are logged as whole numbers, truncated toward zero.
    void resize(float width, float height) override {
        calls.push_back("resize " + std::to_string(static_cast<int>(width)) + "x" +
                        std::to_string(static_cast<int>(height)));
    }
    void activeBuffer(int32_t id, int32_t width, int32_t height) override {
        calls.push_back("activeBuffer " + std::to_string(id) + " " + std::to_string(width) + "x" +
                        std::to_string(height));
    }
    // Each byte gets its own index and the rectangle is ignored, so a 1x1 read of 4 bytes gives
    // 0,1,2,3.
    void getPixels(int32_t, int32_t, int32_t, int32_t, uint8_t* out, size_t length) override {
        for (size_t i = 0; i < length; ++i) {
            out[i] = static_cast<uint8_t>(i);
        }
    }
    RenderBuffer* createRenderBuffer() override { return new RenderBuffer(); }

    // This matches the factory that setNativeRendererFactory takes, so the engine builds a
    // RecordingRenderer.
    static std::unique_ptr<NativeRenderer> make(DisplayList& list) {
        return std::make_unique<RecordingRenderer>(list);
    }
    static inline RecordingRenderer* s_current = nullptr;

    std::vector<std::string> calls;
    Matrix lastMatrix;

private:
    DisplayList& m_list;
};

class DisplayListScript : public test::EngineTest {
protected:
    // The factory is set before the engine starts, so any renderer made during the test is a
    // RecordingRenderer.
    void SetUp() override {
        EngineTest::SetUp();
        installDisplayList();
        setNativeRendererFactory(RecordingRenderer::make);
        start();
    }
    // Native render state and the tables are dropped, and the factory and scales reset to 1, so
    // the next test starts from nothing.
    void TearDown() override {
        EngineTest::TearDown();
        TavixNative::nrDestroy();
        DisplayTables::deleteAll();
        setNativeRendererFactory(nullptr);
        ScreenMetrics::setNrScaleX(1);
        ScreenMetrics::setNrScaleY(1);
    }
    double number(const char* source) { return JSValueToNumber(context(), eval(source), nullptr); }
    bool logged(const std::string& text) const {
        for (const test::LogLine& line : lines) {
            if (line.text.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // This is only valid once a renderer exists, that is after nrInit.
    RecordingRenderer& renderer() { return *RecordingRenderer::s_current; }
};

TEST_F(DisplayListScript, ClassesAreOnTavixNative) {
    EXPECT_EQ(
        evalText("['NrNode', 'NativeBitmapData', 'NativeFilter', 'NativeRenderBuffer']"
                 ".map(function (n) { return new tavix_native[n](0) instanceof tavix_native[n]; }).join()"),
        "true,true,true,true");
    // Without a display list a bitmap data has no entry.
    EXPECT_EQ(number("new tavix_native.NativeBitmapData().nativeId"), -1);
}

// The resize sent before init is held and replayed once the renderer is made, as 100x50. A second
// nrInit adds no call. A later nrResize(100, NaN) at scale 2 logs 200 wide and 0 high.
TEST_F(DisplayListScript, InitMakesTheListAndRendererOnce) {
    eval("tavix_native.nrResize(100, 50)");  // waits for the renderer
    ScreenMetrics::setNrScaleX(2);
    ScreenMetrics::setNrScaleY(2);
    eval("tavix_native.nrInit(); tavix_native.nrInit();");
    ASSERT_NE(TavixNative::displayList(), nullptr);
    EXPECT_TRUE(native.nrInitialized());
    EXPECT_EQ(renderer().calls, (std::vector<std::string>{"init", "resize 100x50"}));
    eval("tavix_native.nrResize(100, NaN)");
    EXPECT_EQ(renderer().calls.back(), "resize 200x0");
}

// Ids are positive and rise in order of creation. Unknown type 5 gives -1 and a log line. The last
// stage made becomes the root, and writing nativeId from script has no effect.
TEST_F(DisplayListScript, NodesAndTheirIds) {
    eval("tavix_native.nrInit()");
    EXPECT_EQ(evalText("var a = new tavix_native.NrNode(1), b = new tavix_native.NrNode(0);"
                       "[a.nativeId > 0, b.nativeId > a.nativeId, typeof a.nativeId].join()"),
              "true,true,number");
    EXPECT_EQ(number("new tavix_native.NrNode(5).nativeId"), -1);
    EXPECT_TRUE(logged("create unknown type(5) node"));
    eval("var stage1 = new tavix_native.NrNode(13), stage2 = new tavix_native.NrNode(13)");
    EXPECT_EQ(TavixNative::displayList()->root()->id(), number("stage2.nativeId"));
    eval("a.nativeId = 99");
    EXPECT_NE(number("a.nativeId"), 99);
}

// The objects made inside the function lose their script references. collectNow collects them, yet
// their entries stay in the tables until nrRender's flush runs the release queue.
TEST_F(DisplayListScript, CollectedObjectsWaitForTheEndOfTheFrame) {
    eval(
        "tavix_native.nrInit();"
        "var stage = new tavix_native.NrNode(13), image = new tavix_native.NrNode(1);"
        "(function () { var data = new tavix_native.NativeBitmapData();"
        "  this.dataId = data.nativeId;"
        "  var f = new tavix_native.NativeFilter(), n = new tavix_native.NrNode(0);"
        "  this.filterId = f.nativeId; this.nodeId = n.nativeId; })();");
    // The ids are read first, as the script objects are gone after collection.
    const auto dataId = static_cast<int32_t>(number("dataId"));
    const auto nodeId = static_cast<int32_t>(number("nodeId"));
    const auto filterId = static_cast<int32_t>(number("filterId"));
    DisplayList* list = TavixNative::displayList();
    auto* image =
        static_cast<BitmapNode*>(DisplayTables::node(static_cast<int32_t>(number("image.nativeId"))));
    auto* stage = static_cast<ContainerNode*>(list->root());
    stage->addChildAt(*image, 0);
    // The texture links the image to the data, so after the release the image shows no entry and
    // is marked dirty.
    image->setTexture(list->bitmapData(dataId)->holder());
    collectNow();
    ASSERT_NE(list->bitmapData(dataId), nullptr);
    EXPECT_NE(DisplayTables::node(nodeId), nullptr);
    EXPECT_NE(DisplayTables::filter(filterId), nullptr);

    // The dirty flag is cleared here so that dirty() afterwards shows the release set it.
    image->clearDirty();
    eval("tavix_native.nrRender()");
    EXPECT_EQ(list->bitmapData(dataId), nullptr);
    EXPECT_EQ(DisplayTables::node(nodeId), nullptr);
    EXPECT_EQ(DisplayTables::filter(filterId), nullptr);
    EXPECT_TRUE(image->dirty());
    EXPECT_EQ(image->bitmapEntry(), nullptr);
}

TEST_F(DisplayListScript, ReleasedDataReadsMinusOne) {
    eval("tavix_native.nrInit(); var data = new tavix_native.NativeBitmapData(); var id = data.nativeId;");
    EXPECT_GT(number("id"), 0);
    TavixNative::displayList()->releaseBitmapData(static_cast<int32_t>(number("id")));
    EXPECT_EQ(number("data.nativeId"), -1);
    eval("data.addCompressTextureData(new Uint8Array(4), 2, 2, 0, 0x8D64)");  // no entry: nothing
}

// The names "a b " put b at index 1, and the compressed bytes, height and format are kept as
// given.
TEST_F(DisplayListScript, CompressedDataAndFilterData) {
    eval(
        "tavix_native.nrInit(); var data = new tavix_native.NativeBitmapData();"
        "data.addCompressTextureData(new Uint8Array([1, 2, 3]), 4, 8, 1, 0x8D64);"
        "var f = new tavix_native.NativeFilter(); f.setFilterData('vs', 'fs', 'a b ');");
    const BitmapDataEntry* entry =
        TavixNative::displayList()->bitmapData(static_cast<int32_t>(number("data.nativeId")));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->sourceKind(), BitmapSourceCompressed);
    ASSERT_NE(entry->compressedData(), nullptr);
    EXPECT_EQ(entry->compressedData()->bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(entry->compressedData()->height, 8);
    EXPECT_EQ(entry->compressedData()->internalFormat, 0x8D64);
    const FilterRecord* filter = DisplayTables::filter(static_cast<int32_t>(number("f.nativeId")));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->fragmentSource(), "fs");
    EXPECT_EQ(filter->uniformIndex("b"), 1);
    // Deleted by command: the script object reads -1 and its calls do nothing.
    DisplayTables::deleteFilter(filter->id());
    EXPECT_EQ(number("f.nativeId"), -1);
    eval("f.setFilterData('x', 'y', 'z ')");
}

// Without nrInit there is no root, so nrRender only logs. With scales 2 and 3 the root renders
// under {2,0,0,3,0,0}.
TEST_F(DisplayListScript, RenderingCalls) {
    eval("tavix_native.nrRender()");
    EXPECT_TRUE(logged("customRender render root is nullptr"));
    eval("tavix_native.nrInit(); var stage = new tavix_native.NrNode(13);");
    ScreenMetrics::setNrScaleX(2);
    ScreenMetrics::setNrScaleY(3);
    renderer().calls.clear();
    eval("tavix_native.nrRender()");
    const std::string stageId = std::to_string(static_cast<int>(number("stage.nativeId")));
    EXPECT_EQ(renderer().calls, (std::vector<std::string>{"begin", "clear", "render " + stageId, "flush"}));
    EXPECT_EQ(renderer().lastMatrix, (Matrix{2, 0, 0, 3, 0, 0}));
    // Scale 2 with offsets 5 and 6 gives a translation of -5*2 and -6*2, which is -10 and -12.
    eval("tavix_native.nrRenderDisplayObject(stage.nativeId, 2, true, 5, 6, 0, 0)");
    EXPECT_EQ(renderer().lastMatrix, (Matrix{2, 0, 0, 2, -10, -12}));
    // A tx of 7 is kept as given, a NaN ty ends up as 0, and the scale is 1.
    eval("tavix_native.nrRenderDisplayObject2(stage.nativeId, 7, NaN, false)");
    EXPECT_EQ(renderer().lastMatrix, (Matrix{1, 0, 0, 1, 7, 0}));
    renderer().calls.clear();
    // Id 0 and an unknown id reach no renderer call at all.
    eval(
        "tavix_native.nrRenderDisplayObject(0, 1, false, 0, 0); tavix_native.nrRenderDisplayObject2(123456, "
        "0, 0)");
    EXPECT_TRUE(renderer().calls.empty());
    eval("tavix_native.nrActiveBuffer(3, 64, 32)");
    EXPECT_EQ(renderer().calls.back(), "activeBuffer 3 64x32");
    EXPECT_EQ(evalText("var px = new Uint8Array(4); tavix_native.nrGetPixels(0, 0, 1, 1, px); px.join()"),
              "0,1,2,3");
    EXPECT_GT(number("new tavix_native.NativeRenderBuffer().nativeId"), 0);
}

// Converting a number runs script, which can shrink a resizable buffer under the array the call
// reads or writes: the call takes the array as it is once the numbers are converted.
TEST_F(DisplayListScript, ArraysAreTakenAfterTheNumbersConvert) {
    // shrinking's valueOf empties the buffer while the number is being converted. The calls must
    // take the array only after their numbers convert, so they see zero bytes.
    eval(
        "tavix_native.nrInit(); tavix_native.nrActiveBuffer(3, 64, 32);"
        "function shrinking(value) { var b = new ArrayBuffer(4096, {maxByteLength: 8192});"
        "  return {buffer: b, arg: {valueOf() { b.resize(0); return value; }}}; }"
        "var px = shrinking(0); tavix_native.nrGetPixels(px.arg, 0, 1, 1, new Uint8Array(px.buffer));"
        "var data = new tavix_native.NativeBitmapData(); var packed = shrinking(4);"
        "data.addCompressTextureData(new Uint8Array(packed.buffer), packed.arg, 4, 1, 0x8D64);");
    EXPECT_EQ(evalText("px.buffer.byteLength + ',' + packed.buffer.byteLength"), "0,0");
    const BitmapDataEntry* entry =
        TavixNative::displayList()->bitmapData(static_cast<int32_t>(number("data.nativeId")));
    ASSERT_NE(entry, nullptr);
    // Either there is no compressed data at all or it is empty; both mean nothing was read from
    // the emptied buffer.
    if (entry->compressedData()) {
        EXPECT_TRUE(entry->compressedData()->bytes.empty()) << "no byte came from the emptied buffer";
    }
}

// Under a locale that writes "1,5": the game splits the answer at its one comma.
TEST_F(DisplayListScript, PointConversions) {
    test::CommaDecimalLocale comma;
    ASSERT_TRUE(comma.active());
    // An unknown id before init answers "0,0".
    EXPECT_EQ(evalText("tavix_native.nrLocalToGlobal(1, 2, 3)"), "0,0");
    eval(
        "tavix_native.nrInit(); var stage = new tavix_native.NrNode(13), child = new "
        "tavix_native.NrNode(0);");
    auto* stage = static_cast<ContainerNode*>(TavixNative::displayList()->root());
    DisplayNode* child = DisplayTables::node(static_cast<int32_t>(number("child.nativeId")));
    stage->addChildAt(*child, 0);
    stage->setX(10);
    child->setScaleY(2);
    // The stage is at x 10 and the child has scaleY 2, so local (0, 10.25) maps to (10, 20.5). The
    // output uses a point and six decimals even under the comma locale.
    EXPECT_EQ(evalText("tavix_native.nrLocalToGlobal(child.nativeId, 0, 10.25)"), "10.000000,20.500000");
    EXPECT_EQ(evalText("tavix_native.nrGlobalToLocal(child.nativeId, 10, 20.5)"), "0.000000,10.250000");
    DisplayTables::deleteNode(child->id());
    // Once the node is deleted the answer falls back to "0,0", and the script object reads -1.
    EXPECT_EQ(evalText("tavix_native.nrLocalToGlobal(child.nativeId, 0, 10)"), "0,0");
    EXPECT_EQ(number("child.nativeId"), -1);
}

// Before nrInit the width call logs and returns -1. A field width asked of an image node is -1,
// and the height of a text node with no text is 0.
TEST_F(DisplayListScript, TextMeasures) {
    EXPECT_EQ(number("tavix_native.nrGetTextWidth(1)"), -1);
    EXPECT_TRUE(logged("getTextWidth no displaylist!"));
    eval("tavix_native.nrInit(); var image = new tavix_native.NrNode(1), text = new tavix_native.NrNode(7);");
    EXPECT_EQ(number("tavix_native.nrGetTextFieldWidth(image.nativeId)"), -1);
    EXPECT_EQ(number("tavix_native.nrGetTextFieldHeight(text.nativeId)"), 0);
    eval("tavix_native.nrSendTextFieldData(1, 'x')");
    EXPECT_TRUE(logged("sendTextFieldData DEPRECATE TEXTFIELD INTERFACE !!"));
    eval("tavix_native.nrSetCustomFont('Title', '/fonts/title.ttf')");
    ASSERT_NE(DisplayTables::customFont("Title"), nullptr);
    EXPECT_EQ(*DisplayTables::customFont("Title"), "/fonts/title.ttf");
}

// The header holds 1 command and 5 words. Command 101 takes the node id and the float 42.5, which
// the expectation shows becomes the node's x.
TEST_F(DisplayListScript, UpdateRunsTheBufferAndTheFrameCallbacks) {
    eval(
        "tavix_native.nrInit(); var node = new tavix_native.NrNode(0);"
        "var words = new Int32Array(5), floats = new Float32Array(words.buffer);"
        "words[0] = 1; words[1] = 5; words[2] = 101; words[3] = node.nativeId; floats[4] = 42.5;"
        "tavix_native.nrUpdate(words.buffer);");
    EXPECT_EQ(DisplayTables::node(static_cast<int32_t>(number("node.nativeId")))->x(), 42.5f);
    // A 3-byte buffer, null and a missing argument all have to pass without failing.
    eval("tavix_native.nrUpdate(new Uint8Array(3)); tavix_native.nrUpdate(null); tavix_native.nrUpdate();");
    DisplayNode* node = DisplayTables::node(static_cast<int32_t>(number("node.nativeId")));
    float seen = 0;
    DisplayTables::addFrameCallback(*node, [&seen](DisplayNode&, float ms) { seen += ms; });
    eval("tavix_native.nrUpdateCallbackList(16.5)");
    EXPECT_EQ(seen, 16.5f);
    // Deleting the node also removes its frame callbacks, which leaves the count at 0.
    DisplayTables::deleteNode(node->id());
    EXPECT_EQ(DisplayTables::frameCallbackCount(), 0u);
}

}  // namespace
}  // namespace tavix
