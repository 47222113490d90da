/*
 * These tests load pictures through the script Image class of a running engine, with decoding done
 * on AsyncTaskSystem workers and completions delivered when the test thread calls
 * runMainCallbacks. The script helper track makes each image push "name:load:WxH" or "name:error"
 * into the global results array. waitForResults pumps callbacks until enough entries arrive. The
 * fixture makes its own ImageSystem current and points the game folder at the image fixtures, so
 * fixture paths fall inside the game's roots; both settings are undone after the engine is torn
 * down. The tests cover file paths, sandboxed paths, base64 data URLs, http sources that report
 * nothing, ids with dispose, and members called on an object without an image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/Base64.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/render/image/Image.h"
#include "runtime/render/image/ImageSystem.h"
#include "runtime/services/files/GameFileAccess.h"
#include "tests/runtime/core/ScriptTestSupport.h"
#include "tests/runtime/services/files/GameFolderSandbox.h"

namespace tavix {
namespace {

// The path is absolute, and it lies inside the folder SetUp makes the game folder, so these loads
// are allowed.
std::string scriptFixture(const char* name) {
    return std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/images/" + name;
}

// Images made by script in the real engine, loaded on the real task workers.
class ImageScript : public test::EngineTest {
protected:
    // The image class is installed before the engine is set up. The ImageSystem is made current
    // and the task workers are started before start() and before any script can begin a load.
    void SetUp() override {
        installImageClass();
        EngineTest::SetUp();
        // The fixtures stand for the game's own folder: a game reads nothing outside its roots.
        GameFileAccess::setGameFolder(std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/images");
        ImageSystem::setCurrent(&images);
        tasks.init();
        start();
        eval(
            "var results = [];"
            "function track(img, name) {"
            "  img.onload = function () { results.push(name + ':load:' + this.width + 'x' + this.height); };"
            "  img.onerror = function () { results.push(name + ':error'); };"
            "  return img;"
            "}");
    }
    // The engine is torn down while this ImageSystem is still current. The game folder is then
    // reset so no later fixture inherits it.
    void TearDown() override {
        EngineTest::TearDown();
        ImageSystem::setCurrent(nullptr);
        GameFileAccess::setGameFolder(std::string());
    }

    double evalNumber(const std::string& script) {
        // A raw script value is converted in this fixture's context; other variants convert
        // themselves. results.length arrives by either road.
        const Variant value = engine->evaluateScript(script.c_str(), "test");
        return value.kind() == VariantRaw ? JSValueToNumber(context(), value.raw(), nullptr)
                                          : value.toNumber();
    }
    void eval(const std::string& script) { engine->evaluateScript(script.c_str(), "test"); }
    std::string evalString(const std::string& script) {
        const Variant value = engine->evaluateScript(script.c_str(), "test");
        return jsValueToStdString(ScriptValue{context(), value.raw()});
    }
    // Runs main-thread completions until `count` results are in (or a few seconds pass).
    std::string waitForResults(int count) {
        // The count is checked before each sleep, so no callbacks run when the results are already
        // in.
        for (int i = 0; i < 500 && evalNumber("results.length") < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            tasks.runMainCallbacks();
        }
        return evalString("results.join(',')");
    }

    ImageSystem images;
    AsyncTaskSystem tasks;
};

TEST_F(ImageScript, FixturesLoadByPathWithTheirSizes) {
    const std::pair<const char*, const char*> cases[] = {
        {"rgba.png", "load:3x2"},
        {"palette.png", "load:2x2"},
        {"rgb16.png", "load:2x2"},
        {"grey.png", "load:3x2"},
        {"photo.jpg", "load:8x8"},
        {"image.gif", "load:2x2"},
        {"image.bmp", "load:2x2"},
        {"broken.png", "error"},
        {"missing.png", "error"},
        // Headers that read well over pixels that do not decode, or a header past the pixel budget:
        // an image loads only when its pixels decode.
        {"truncated.png", "error"},
        {"corrupt-idat.png", "error"},
        {"truncated.jpg", "error"},
        {"huge-header.png", "error"},
    };
    std::string expected;
    for (const auto& [name, result] : cases) {
        eval(std::string("track(new tavix_native.Image(), '") + name + "').loadByPath('" +
             scriptFixture(name) + "');");
        // The expected text is built in the same shape as the script's join, for example
        // "rgba.png:load:3x2,palette.png:load:2x2".
        expected += (expected.empty() ? "" : ",") + std::string(name) + ":" + result;
    }
    // Each load reports once; the order of reports follows the workers, so compare as sets.
    std::string got = waitForResults(std::size(cases));
    // split cuts at every comma and sorts the parts. No name or result holds a comma, so both
    // sides become the same list whatever order the workers finished in.
    auto split = [](const std::string& text) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
            parts.push_back(text.substr(start, comma - start));
        }
        // The text after the last comma is kept as the final part. "a,b" gives {a, b}, and an
        // empty string gives one empty part.
        parts.push_back(text.substr(start));
        std::sort(parts.begin(), parts.end());
        return parts;
    };
    EXPECT_EQ(split(got), split(expected));
}

// A path outside the game's roots fails as a missing file does: no pixels to read back.
TEST_F(ImageScript, LoadByPathReadsOnlyTheGamesOwnFiles) {
    const ByteBuffer png = readFile(scriptFixture("rgba.png"));
    // The sandbox places rgba.png's bytes as x.png. Its cases pair a path with whether the game
    // may read it; an allowed path must load at rgba.png's 3 x 2.
    testing::GameFolderSandbox sandbox("x.png",
                                       std::string(reinterpret_cast<const char*>(png.data()), png.size()));
    std::string expected;
    for (const auto& c : sandbox.cases()) {
        eval("track(new tavix_native.Image(), '" + c.name + "').loadByPath(" +
             testing::GameFolderSandbox::scriptLiteral(c.path) + ");");
        expected += c.name + (c.allowed ? ":load:3x2\n" : ":error\n");
    }
    // This wait allows up to 60 s instead of waitForResults' 2.5 s, and it pumps callbacks the
    // same way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (evalNumber("results.length") < static_cast<double>(sandbox.cases().size()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        tasks.runMainCallbacks();
    }
    // The script sorts its results and joins them with a newline after each. The lambda sorts the
    // expected lines and joins them the same way, so the two strings are equal only when each case
    // reported what it should.
    EXPECT_EQ(evalString("results.sort().join('\\n') + '\\n'"), [&] {
        std::vector<std::string> lines;
        for (size_t start = 0, end; (end = expected.find('\n', start)) != std::string::npos;
             start = end + 1) {
            lines.push_back(expected.substr(start, end - start));
        }
        std::sort(lines.begin(), lines.end());
        std::string joined;
        for (const std::string& line : lines) {
            joined += line + "\n";
        }
        return joined;
    }());
}

TEST_F(ImageScript, DataUrlLoadsAndEmptyPayloadFails) {
    const ByteBuffer png = readFile(scriptFixture("rgba.png"));
    const std::string url = "data:image/png;base64," + base64Encode(png.data(), png.size());
    // rgba.png sent as a base64 data URL must load at its file size. isCompressed then reads
    // false.
    eval("var a = track(new tavix_native.Image(), 'a'); a.loadByBase64('" + url + "');");
    EXPECT_EQ(waitForResults(1), "a:load:3x2");
    EXPECT_EQ(evalString("String(a.isCompressed)"), "false");
    // A data URL with nothing after the comma must report an error. The first image had already
    // reported, so the order "a" then "b" is fixed.
    eval("track(new tavix_native.Image(), 'b').loadByBase64('data:image/png;base64,');");
    EXPECT_EQ(waitForResults(2), "a:load:3x2,b:error");
}

TEST_F(ImageScript, HttpSourcesAreLeftToTheNetworkRoad) {
    // An upper-case HTTPS path and an http URL handed to loadByBase64 must report nothing, even
    // after the main callbacks run, and must leave the width at 0.
    eval(
        "var h = track(new tavix_native.Image(), 'h'); h.loadByPath('HTTPS://example.invalid/a.png');"
        "h.loadByBase64('http://example.invalid/b.png');");
    tasks.runMainCallbacks();
    EXPECT_EQ(evalNumber("results.length"), 0);
    EXPECT_EQ(evalNumber("h.width"), 0);
}

TEST_F(ImageScript, IdsAreConsecutiveAndDisposeEmptiesTheImage) {
    // y is made straight after x, so their ids differ by one.
    eval(
        "var x = track(new tavix_native.Image(), 'x'); var y = new tavix_native.Image();"
        "x.loadByPath('" +
        scriptFixture("grey.png") + "');");
    EXPECT_EQ(evalNumber("y.imageId - x.imageId"), 1);
    EXPECT_EQ(waitForResults(1), "x:load:3x2");
    const auto id = static_cast<uint32_t>(evalNumber("x.imageId"));
    // After the load, the native Image is found by its id. grey.png is expected to give
    // GL_LUMINANCE as its format.
    Image* native = ImageSystem::find(id);
    ASSERT_TRUE(native);
    EXPECT_TRUE(native->loaded());
    EXPECT_EQ(native->source(), Image::SourceFile);
    EXPECT_EQ(native->glFormat(), GLenum{GL_LUMINANCE});
    // dispose takes the image out of the id lookup. The script width then reads 0 and the type
    // reads GL_INVALID_VALUE.
    eval("x.dispose();");
    EXPECT_EQ(ImageSystem::find(id), nullptr);
    EXPECT_EQ(evalNumber("x.width"), 0);
    EXPECT_EQ(native->glType(), GLenum{GL_INVALID_VALUE});
}

TEST_F(ImageScript, MembersOfAnObjectWithoutImageAreUndefined) {
    // The prototype itself has no image. width reads undefined, and loadByPath called with a plain
    // object as this gives undefined.
    EXPECT_EQ(evalString("typeof tavix_native.Image.prototype.width"), "undefined");
    EXPECT_EQ(evalString("String(tavix_native.Image.prototype.loadByPath.call({}, 'x'))"), "undefined");
}

}  // namespace
}  // namespace tavix
