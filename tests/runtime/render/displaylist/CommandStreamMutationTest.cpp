// Damaged copies of the command stream the adapter's NativeDisplayObject setters really write, run
// by the display list of a started game, and setters given what a broken game passes them: the
// display list stays inside its bytes, its frames render, and it builds a stage afterwards (the
// sanitizer build checks reads, leaks and undefined behaviour).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/ScriptBufferReader.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayListApi.h"
#include "tests/runtime/host/HostTestSupport.h"
#include "tests/support/Mutations.h"

namespace tavix {
namespace {

using test::Bytes;

// A stage of every kind of node the setters make, with their content; each buffer the adapter
// hands over is kept in `streams` (the used words, comma-separated). build() makes it again, so
// a later frame can check the display list still takes a whole stage.
const char* kCommandStreamMutationGame = R"(
var N = tavix_native.NativeDisplayObject, streams = [], update = tavix_native.nrUpdate;
tavix_native.nrUpdate = function (buffer) {
    streams.push(Array.prototype.join.call(new Uint32Array(buffer, 0, new Int32Array(buffer)[1])));
    update.call(tavix_native, buffer);
};
function build() {
    var stage = new N(13), layer = new N(0), pic = new N(1), shape = new N(9), label = new N(7), mesh = new N(12);
    var data = new tavix_native.NativeBitmapData(), bitmapData = { $nativeBitmapData: data, source: {} };
    N.setSourceToNativeBitmapData(bitmapData, { $nrImageId: 3 });
    stage.addChildAt(layer, 0);
    layer.setChildrenSortMode("increaseY");
    [pic, shape, label, mesh].forEach(function (node) { layer.addChildAt(node, -1); });
    pic.setX(4); pic.setY(6.5); pic.setScaleX(2); pic.setRotation(45); pic.setAlpha(0.75); pic.setTint(0x405060);
    pic.setTexture({ $bitmapData: bitmapData, $bitmapX: 0, $bitmapY: 1, $bitmapWidth: 16, $bitmapHeight: 8,
                     $offsetX: 1, $offsetY: 0, $textureWidth: 16, $textureHeight: 8, $sourceWidth: 32,
                     $sourceHeight: 32, $rotated: false, scale9Grid: { x: 2, y: 2, width: 4, height: 4 } });
    shape.setLineStyle(2, 0x0000FF);
    shape.setBeginFill(0x00FF00);
    shape.setDrawRect(0, 0, 10, 6);
    label.setText("score \u00e9 42");
    label.setTextFlow([{ text: "x" }, { text: "y", style: { italic: true, size: 14 } }]);
    mesh.setDataToMesh([0, 0, 6, 0, 0, 6, 6, 6], [0, 1, 2, 1, 3, 2], [0, 0, 1, 0, 0, 1, 1, 1]);
    mesh.setBitmapDataToMesh(bitmapData);
    mesh.setMask(shape);
    var blur = { type: "blur", blurX: 2, blurY: 2, blurXFilter: { type: "blur" }, blurYFilter: { type: "blur" } };
    N.createFilter(blur.blurXFilter);
    N.createFilter(blur.blurYFilter);
    N.setDataToFilter(blur.blurXFilter);
    pic.setFilters([blur]);
    tavix_native.updateNativeRender();
    return { stage: stage, pic: pic, shape: shape, label: label, mesh: mesh, data: data };
}
var scene = build();
scene.pic.setX(8); scene.shape.setVisible(false); scene.layer = null;
tavix_native.updateNativeRender();
)";

class CommandStreamMutation : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        host = std::make_unique<hosttest::HostFixture>(kCommandStreamMutationGame);
        host->startGame();
        host->ticks(2);
    }
    void TearDown() override {
        setLogLevel(LogWarning);
        host.reset();
    }
    // The streams the game handed over, as little-endian bytes.
    std::vector<test::Seed> recordedStreams() {
        std::vector<test::Seed> seeds;
        const int count = static_cast<int>(host->eval("streams.length"));
        for (int i = 0; i < count; ++i) {
            std::stringstream words(host->evalText("streams[" + std::to_string(i) + "]"));
            Bytes bytes;
            for (std::string word; std::getline(words, word, ',');) {
                const auto value = static_cast<uint32_t>(std::stoul(word));
                bytes.resize(bytes.size() + 4);
                std::memcpy(bytes.data() + bytes.size() - 4, &value, 4);
            }
            seeds.push_back({"display stream " + std::to_string(i), std::move(bytes)});
        }
        return seeds;
    }
    // "" when the game can still build its stage and a frame renders it, else what went wrong.
    std::string stillBuilds() {
        if (host->evalText("scene = build(); String(scene.stage.id > 0)") != "true") {
            return "the stage was not built again";
        }
        host->tick();
        DisplayList* list = TavixNative::displayList();
        return list && list->root() ? "" : "no stage after building it again";
    }

    std::unique_ptr<hosttest::HostFixture> host;
};

TEST_F(CommandStreamMutation, DamagedStreamsStayInsideTheirBytes) {
    DisplayList* list = TavixNative::displayList();
    ASSERT_NE(list, nullptr);
    const std::vector<test::Seed> seeds = recordedStreams();
    ASSERT_GE(seeds.size(), 2u);
    setLogLevel(LogAlways);
    size_t runs = 0;
    test::checkMutants(seeds, {}, 1000, [&](const Bytes& bytes) {
        // A block of exactly the stream's length, so that a read past it is reported.
        auto block = std::make_unique<uint8_t[]>(bytes.size());
        std::memcpy(block.get(), bytes.data(), bytes.size());
        list->execute(ScriptBufferReader(bytes.empty() ? nullptr : block.get(), bytes.size()));
        // A frame draws what the stream left: every 20th mutant, as frames cost more than mutants.
        if (++runs % 20 == 0) {
            host->tick();
        }
        return runs % 500 == 0 ? stillBuilds() : std::string();
    });
    EXPECT_EQ(stillBuilds(), "");
}

// Setters given what a broken game passes: not-numbers, infinities, huge and negative sizes,
// wrong types, nodes that are gone. Each frame after them renders, and the stage builds again.
TEST_F(CommandStreamMutation, SettersGivenHostileValuesLeaveAStageThatBuilds) {
    const char* kCalls[] = {
        "scene.pic.setX(NaN); scene.pic.setY(Infinity); scene.pic.setScaleX(-1e38); scene.pic.setRotation(1e300)",
        "scene.pic.setAlpha(-5); scene.pic.setTint(-1); scene.pic.setAnchorOffsetX(NaN)",
        "scene.pic.setTexture({ $bitmapData: null, $bitmapWidth: -4, $bitmapHeight: 1e9, $textureWidth: 0 })",
        "scene.pic.setTexture({ $bitmapData: { $nativeBitmapData: {} }, $bitmapX: NaN, $sourceWidth: -1 })",
        "scene.shape.setDrawRect(NaN, 0, 1e30, -1e30); scene.shape.setLineStyle(-3, 'red')",
        "scene.shape.setBeginGradientFill('radial', [1, 2, 3], [1], [0, 255, 300], { a: NaN })",
        "scene.label.setText(new Array(20000).join('\\ud800x')); scene.label.setTextFlow([{}, null, { text: 5 }])",
        "scene.mesh.setDataToMesh([0, 0, 1], [0, 5, 99999, -1], [NaN]); scene.mesh.setDataToMesh([], [], [])",
        "scene.mesh.setDataToMesh(new Array(200000).fill(1), new Array(300000).fill(7), [])",
        "scene.stage.addChildAt(scene.stage, 0); scene.pic.addChildAt(scene.stage, -5); scene.pic.setMask(scene.pic)",
        "scene.label.setFontFamily(''); scene.pic.setChildrenSortMode('sideways'); scene.pic.setMatrix(NaN, 1, 2)",
        "scene.pic.setFilters([{ type: 'blur' }, { type: 'custom', $uniforms: { u: [NaN] } }, null, 7])",
        "N.setFilterPadding(-1, NaN, 1e40, -1e40, 0); N.setDataToFilter({ type: 'colorTransform', matrix: [1] })",
        "scene.data.addCompressTextureData(new Uint8Array(8), 4096, 4096, 0, 0x83F1);"
        "scene.data.addCompressTextureData(new Uint8Array(64), -4, 1e9, 99, 0x1234); scene.data.addCompressTextureData()",
        "N.disposeNativeBitmapData({}); N.disposeTextData(scene.label); N.disposeTextData(scene.label)",
    };
    setLogLevel(LogAlways);
    for (const char* calls : kCalls) {
        // Each call on its own: one may throw in script (a wrong type); what the others wrote is sent.
        std::stringstream each(calls);
        std::string script;
        for (std::string call; std::getline(each, call, ';');) {
            script += "try { " + call + "; } catch (e) {}";
        }
        host->evalText(script + " tavix_native.updateNativeRender();");
        host->ticks(2);
    }
    EXPECT_EQ(stillBuilds(), "");
}

// A stream whose buffer changed after the game wrote it: detached, shrunk under the words its header
// counts, or seen through a view of part of it. Only the bytes there at the call are read.
TEST_F(CommandStreamMutation, StreamsDetachedOrShrunkBeforeTheCallAreReadAsTheyAreThen) {
    host->evalText(R"(
        // The last stream again, into a buffer of `bytes` bytes (resizable up to twice that).
        function again(bytes) {
            var words = streams[streams.length - 1].split(",").map(Number);
            var b = new ArrayBuffer(bytes, { maxByteLength: bytes * 2 });
            new Uint32Array(b).set(words.slice(0, bytes / 4));
            return b;
        }
        var size = streams[streams.length - 1].split(",").length * 4;
        function send(buffer) { update.call(tavix_native, buffer); }
    )");
    const char* kCases[] = {
        "var b = again(size); b.transfer(); send(b)",
        "var b = again(size); b.resize(12); send(b)",
        "var b = again(size); var v = new Uint32Array(b); b.resize(8); send(v)",
        "var b = again(size); var v = new Uint32Array(b, 4, 4); b.resize(8); send(v)",
        "var b = again(size); send(new Uint8Array(b, 0, 13))",
        "var b = again(size); send(new Int32Array(b, 8))",
    };
    setLogLevel(LogAlways);
    for (const char* call : kCases) {
        EXPECT_EQ(host->evalText(std::string("try { ") + call + "; 'sent' } catch (e) { String(e) }"), "sent") << call;
        host->tick();
    }
    EXPECT_EQ(stillBuilds(), "");
}

}  // namespace
}  // namespace tavix
