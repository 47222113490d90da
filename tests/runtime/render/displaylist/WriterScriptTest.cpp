// A stage built in script through the web-game adapter's NativeDisplayObject, written into the
// command buffer and interpreted natively, in the real host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/WrapperRegistry.h"
#include "runtime/host/FPSBoardIos.h"
#include "runtime/render/displaylist/BitmapNode.h"
#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayListApi.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "runtime/render/displaylist/MeshNode.h"
#include "runtime/render/displaylist/SpriteNode.h"
#include "runtime/render/displaylist/TextNode.h"
#include "tests/runtime/host/HostTestSupport.h"

// Exported by the engine library for tests: a full collection that runs the finalizers.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef context);

namespace tavix {
namespace {

// The game: a stage with a layer sorted by y, a textured bitmap with a blur and a custom filter,
// a sprite with a rectangle, a text field and a mesh. `sent` counts the buffers handed over.
const char* kGame = R"(
var N = tavix_native.NativeDisplayObject;
var sent = 0, nrUpdate = tavix_native.nrUpdate;
tavix_native.nrUpdate = function (buffer) { sent++; nrUpdate.call(tavix_native, buffer); };
var stage = new N(13), layer = new N(0), pic = new N(1), shape = new N(9), label = new N(7), mesh = new N(12);
var data = new tavix_native.NativeBitmapData();
var bitmapData = { $nativeBitmapData: data, source: {} };
N.setSourceToNativeBitmapData(bitmapData, { $nrImageId: 7 });
stage.addChildAt(layer, 0);
layer.setChildrenSortMode("increaseY");
layer.addChildAt(pic, -1);
layer.addChildAt(shape, -1);
layer.addChildAt(label, -1);
layer.addChildAt(mesh, -1);
pic.setX(10);
pic.setY(20.5);
pic.setRotation(30);
pic.setAlpha(0.5);
pic.setTint(0x102030);
pic.setTexture({ $bitmapData: bitmapData, $bitmapX: 1, $bitmapY: 2, $bitmapWidth: 30, $bitmapHeight: 14,
                 $offsetX: 0, $offsetY: 0, $textureWidth: 32, $textureHeight: 16, $sourceWidth: 64,
                 $sourceHeight: 64, $rotated: true, scale9Grid: { x: 1, y: 1, width: 2, height: 2 } });
shape.setY(5);
shape.setLineStyle(1, 0x00FF00);
shape.setBeginFill(0xFF0000);
shape.setDrawRect(0, 0, 5, 5);
tavix_native.nrSetCustomFont("Title", "/fonts/title.ttf");
label.setText("h\u00e9llo \ud83d\ude00");
label.setFontFamily("Title");
label.setTextFlow([{ text: "a" }, { text: "b", style: { bold: true, size: 20 } }]);
label.setY(1);
mesh.setDataToMesh([0, 0, 8, 0, 0, 8], [0, 1, 2], [0, 0, 1, 0, 0, 1]);
mesh.setBitmapDataToMesh(bitmapData);
var blur = { type: "blur", blurX: 4, blurY: 0, blurXFilter: { type: "blur" }, blurYFilter: { type: "blur" } };
N.createFilter(blur.blurXFilter);
N.createFilter(blur.blurYFilter);
N.setDataToFilter(blur.blurXFilter);
var custom = { type: "custom", $vertexSrc: "void main() {}", $fragmentSrc: "precision mediump float;",
               $uniforms: { uTime: 1, uColor: [1, 0, 0], uPos: { x: 1, y: 2 } } };
N.createFilter(custom);
N.setDataToFilter(custom);
N.setFilterPadding(custom.$id, 1, 2, 3, 4);
custom.$uniforms.uTime = 5;
custom.$uniforms.uColor[1] = 0.5;
custom.$uniforms.uColor[1] = 0.5;
pic.setFilters([blur, custom]);
tavix_native.updateNativeRender();
)";

// Each test starts kGame in a real host and runs two ticks before checking the native display
// list.
class WriterScript : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps any value the environment already has, and only otherwise asks
        // for software GL.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // Collects every console line as "tag:text" for errors(). The sink captures this fixture.
        setConsoleSink([this](int, const char* tag, const char* text) {
            lines.push_back(std::string(tag) + ":" + text);
        });
        host = std::make_unique<hosttest::HostFixture>(kGame);
        host->startGame();
        host->ticks(2);
    }
    void TearDown() override {
        // The host is destroyed while the sink still exists, so anything it logs during shutdown
        // lands in `lines` rather than in a cleared sink.
        host.reset();
        setConsoleSink(nullptr);
    }
    DisplayNode* node(const std::string& name) {
        // Reads the script object's `id` and looks up the native node with that id.
        return DisplayTables::node(static_cast<int32_t>(host->eval((name + ".id").c_str())));
    }
    int32_t number(const std::string& script) { return static_cast<int32_t>(host->eval(script.c_str())); }
    // A line counts as an error if "ERROR" or "Error" appears anywhere in it, the tag included.
    std::vector<std::string> errors() const {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.find("ERROR") != std::string::npos || line.find("Error") != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

    std::unique_ptr<hosttest::HostFixture> host;
    std::vector<std::string> lines;
};

TEST_F(WriterScript, BuildsTheStage) {
    ASSERT_EQ(host->evalText("typeof tavix_native.NativeDisplayObject"), "function");
    EXPECT_EQ(host->evalText("[tavix_native.nrABIVersion, tavix_native.nrParticleABIVersion, "
                             "tavix_native.nativeRenderActive].join()"),
              "5,1,true");
    // The streamed errors().front() is evaluated only when the expectation fails, so it is never
    // read on an empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();
    DisplayList* list = TavixNative::displayList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(host->context()->nrInitialized());
    // nrInit told the FPS board.
    ASSERT_NE(FPSBoardIos::current(), nullptr);
    // The FPS label's background is green at a quarter alpha.
    EXPECT_EQ(FPSBoardIos::current()->fpsLabel().backgroundColor(), (oskit::ui::Color{0, 1, 0, 0.25}));
    auto* stage = static_cast<ContainerNode*>(node("stage"));
    auto* layer = static_cast<ContainerNode*>(node("layer"));
    ASSERT_EQ(list->root(), stage);
    ASSERT_EQ(stage->children().size(), 1u);
    EXPECT_EQ(stage->children()[0], layer);
    // Sorted by y: label (1), shape (5), pic (20.5), mesh (0 before them all).
    EXPECT_EQ(layer->children(),
              (std::vector<DisplayNode*>{node("mesh"), node("label"), node("shape"), node("pic")}));

    auto* pic = static_cast<BitmapNode*>(node("pic"));
    EXPECT_TRUE(pic->onStage());
    EXPECT_EQ(pic->x(), 10);
    EXPECT_EQ(pic->y(), 20.5f);
    EXPECT_EQ(pic->rotation(), 30);
    EXPECT_EQ(pic->alpha(), 0.5f);
    // The script's 0x102030 arrives with its first and last bytes swapped.
    EXPECT_EQ(pic->tint(), 0x302010);
    EXPECT_EQ(pic->region().textureWidth, 32);
    EXPECT_EQ(pic->region().bitmapY, 2);
    // The script's `$rotated: true` is stored as 1.
    EXPECT_EQ(pic->region().rotated, 1);
    EXPECT_TRUE(pic->hasScale9Grid());
    EXPECT_EQ(pic->scale9Grid(), (Rect{1, 1, 2, 2}));
    const BitmapDataEntry* entry = pic->bitmapEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->id(), number("data.nativeId"));
    EXPECT_EQ(entry->sourceKind(), BitmapSourceImage);
    EXPECT_EQ(entry->sourceId(), 7);
    // The bitmap entry records the picture's node as one of its users.
    EXPECT_TRUE(entry->hasUser(pic->id()));

    auto* shape = static_cast<SpriteNode*>(node("shape"));
    // The fill from setBeginFill and the line from setLineStyle make two paths, with the fill
    // first.
    ASSERT_EQ(shape->graphics().paths().size(), 2u);
    EXPECT_EQ(shape->graphics().paths()[0]->kind(), GraphicsPath::Fill);
    // 0xFF0000 gains an opaque alpha byte.
    EXPECT_EQ(shape->graphics().paths()[0]->colour(), 0xFF0000FFu);
    EXPECT_EQ(shape->graphics().contentBounds(), (Rect{0, 0, 6, 6}));

    auto* label = static_cast<TextNode*>(node("label"));
    EXPECT_EQ(label->changed(), 1);

    auto* mesh = static_cast<MeshNode*>(node("mesh"));
    EXPECT_EQ(mesh->vertices(), (std::vector<float>{0, 0, 8, 0, 0, 8}));
    EXPECT_EQ(mesh->indices(), (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(mesh->uvs().size(), 6u);
    // The mesh uses the same bitmap data as the picture, so both point to one entry.
    EXPECT_EQ(mesh->bitmapEntry(), entry);
}

TEST_F(WriterScript, FiltersAndTheirUniforms) {
    auto* pic = node("pic");
    // Filter ids are read from the script objects that N.createFilter filled in.
    const FilterRecord* blurX = DisplayTables::filter(number("blur.blurXFilter.$id"));
    const FilterRecord* custom = DisplayTables::filter(number("custom.$id"));
    ASSERT_NE(blurX, nullptr);
    ASSERT_NE(custom, nullptr);
    // The blur sends only its horizontal pass: its vertical amount is 0.
    ASSERT_EQ(pic->filterCount(), 2u);
    EXPECT_EQ(pic->filter(0), blurX);
    EXPECT_EQ(pic->filter(1), custom);
    EXPECT_EQ(blurX->filterType(), FilterTypeBlur);
    EXPECT_EQ(custom->filterType(), FilterTypeCustom);
    EXPECT_EQ(custom->vertexSource(), "void main() {}");
    EXPECT_EQ(custom->uniformIndex("uPos"), 2);
    // Each uniform is stored as its value count followed by its values: uTime 1,5; uColor
    // 3,1,0.5,0; uPos 2,1,2. The 5 and the 0.5 are the values the script set after
    // setDataToFilter.
    EXPECT_EQ(custom->uniformValues(), (std::vector<double>{1, 5, 3, 1, 0.5, 0, 2, 1, 2}));
    // The third argument of setFilterPadding is the left padding, and it pushes the measured
    // bounds 3 to the left.
    EXPECT_EQ(custom->paddingLeft(), 3);
    Rect bounds;
    pic->measureBounds(bounds);
    EXPECT_EQ(bounds.x, -3);
}

// Commands never straddle two buffers, and their order survives the extra sends.
TEST_F(WriterScript, AFullBufferIsSentFirst) {
    // `sent` is reset first, so it counts only the buffers of this script. 300000 setX calls fill
    // buffers beyond one frame. The final x and y values show that the commands kept their order
    // across the sends.
    host->evalText(
        "sent = 0; for (var k = 0; k < 300000; ++k) { pic.setX(k); } label.setText('end');"
        "pic.setY(7); tavix_native.updateNativeRender(); tavix_native.updateNativeRender();");
    EXPECT_EQ(number("sent"), 2);
    EXPECT_EQ(node("pic")->x(), 299999);
    EXPECT_EQ(node("pic")->y(), 7);
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(WriterScript, UnusedNodesGoWithTheirScriptObjects) {
    // The node is created inside a function, so no script reference to it outlives this eval.
    const int32_t id = number("(function () { return new N(0).id; })()");
    ASSERT_NE(DisplayTables::node(id), nullptr);
    // A full collection runs the finalizers. drainFinalizedWrappers and the render that follows
    // then let the native node go. The picture, which the stage still holds, remains.
    JSSynchronousGarbageCollectForDebugging(host->context()->scriptEngine()->globalContext());
    drainFinalizedWrappers();
    host->evalText("tavix_native.nrRender()");
    EXPECT_EQ(DisplayTables::node(id), nullptr);
    EXPECT_NE(node("pic"), nullptr);
}

}  // namespace
}  // namespace tavix
