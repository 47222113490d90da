// toDataUrl, and toDataURL of a canvas that has no context, decoded back to their pixels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/core/Base64.h"
#include "runtime/dom/CanvasScriptFunctions.h"
#include "runtime/dom/DomParser.h"
#include "runtime/render/image/ImageDecoder.h"
#include "runtime/render/image/ImageEncoder.h"
#include "runtime/render/image/ImageScriptFunctions.h"
#include "runtime/render/image/PhotoAlbum.h"
#include "tests/runtime/core/ScriptTestSupport.h"

namespace tavix {
namespace {

// Every toDataUrl result starts with this prefix. A refused call returns the bare prefix with
// nothing after it, and the refusal test compares against exactly that.
constexpr const char* kPngPrefix = "data:image/png;base64,";

// Width and height stay 0 and pixels stays empty when the text is not a PNG data URL or its
// payload does not decode. A size or pixel comparison then fails instead of reading a block that
// is not there.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The RGBA pixels of a PNG data URL; empty when it is none.
Decoded decodeDataUrl(const std::string& url) {
    Decoded decoded;
    // rfind with position 0 can only match at the very start, so this is a starts-with check.
    // "data:,", which an empty canvas gives, fails it and yields an empty Decoded.
    if (url.rfind(kPngPrefix, 0) != 0) {
        return decoded;
    }
    const std::string payload = url.substr(std::string(kPngPrefix).size());
    const std::string bytes = base64Decode(payload.data(), payload.size());
    // The call asks for four components, with no premultiply and no flip. Stored bytes come back
    // as written and in their stored row order, so they can be compared to the script's array byte
    // for byte.
    PixelBlock block = decodeImageMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                         &decoded.width, &decoded.height, GL_UNSIGNED_BYTE, 4, false, false);
    if (block) {
        // The copy length comes from the size the decoder reported. For the 2 x 2 picture it is 2
        // * 2 * 4 = 16 bytes.
        decoded.pixels.assign(block.get(), block.get() + size_t(decoded.width) * decoded.height * 4);
    }
    return decoded;
}

class ImageScriptFunctions : public test::EngineTest {
protected:
    // The image, DOM and canvas script functions are installed before the base fixture sets up and
    // starts the engine that the tests reach through tavix_native.
    void SetUp() override {
        installImageScriptFunctions();
        installDomClasses();
        installCanvasScriptFunctions();
        EngineTest::SetUp();
        start();
    }
};

TEST_F(ImageScriptFunctions, ToDataUrlEncodesThePixelsAsAPngThatDecodesBack) {
    // The second pixel keeps alpha 128 and the third keeps its blue under alpha 0. Colour is
    // therefore expected back unscaled by alpha.
    const std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    // A typed array, its bare ArrayBuffer and a clamped array must each encode the same picture.
    for (const char* source :
         {"new Uint8Array(pixels)", "new Uint8Array(pixels).buffer", "new Uint8ClampedArray(pixels)"}) {
        SCOPED_TRACE(source);
        const std::string url =
            evalText((std::string("var pixels = [255,0,0,255, 0,255,0,128, 0,0,255,0, 10,20,30,40];"
                                  "tavix_native.toDataUrl(") +
                      source + ", 2, 2)")
                         .c_str());
        const Decoded decoded = decodeDataUrl(url);
        EXPECT_EQ(decoded.width, 2);
        EXPECT_EQ(decoded.height, 2);
        EXPECT_EQ(decoded.pixels, expected);
    }
}

TEST_F(ImageScriptFunctions, ToDataUrlRefusesSizesTheBytesDoNotHold) {
    // Each call below must give the bare prefix. The cases are: 15 bytes for a 2 x 2 picture that
    // needs 16; negative sizes; 65536 x 65536, which needs 2^34 bytes; a zero width; a plain
    // object; no arguments at all. In the last case, 64 x 64 x 4 is exactly the 16384 bytes of the
    // buffer before valueOf shrinks it.
    for (const char* call : {"tavix_native.toDataUrl(new Uint8Array(15), 2, 2)",
                             "tavix_native.toDataUrl(new Uint8Array(16), -2, -2)",
                             "tavix_native.toDataUrl(new Uint8Array(16), 65536, 65536)",
                             "tavix_native.toDataUrl(new Uint8Array(16), 0, 4)",
                             "tavix_native.toDataUrl({}, 1, 1)", "tavix_native.toDataUrl()",
                             // Converting the width shrinks the pixels' buffer: 64 x 64 no longer fits.
                             "var grown = new ArrayBuffer(16384, {maxByteLength: 32768});"
                             "tavix_native.toDataUrl(new Uint8Array(grown),"
                             " {valueOf() { grown.resize(4); return 64; }}, 64)"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(evalText(call), kPngPrefix);
    }
}

TEST_F(ImageScriptFunctions, SaveToFilePutsTheDataUrlsPictureInThePhotoAlbum) {
    // The folder name carries the process id, and remove_all clears any earlier folder of that
    // name, so the single-file check sees only this run's files.
    const std::string album =
        std::filesystem::temp_directory_path() / ("tavix-album-" + std::to_string(::getpid()));
    std::filesystem::remove_all(album);
    PhotoAlbum::setDirectory(album);
    // The name given to saveToFile is ignored: the stored file is numbered. The second call passes
    // a payload that holds no picture.
    evalText(
        "tavix_native.saveToFile('ignored name', tavix_native.toDataUrl(new Uint8Array([1,2,3,255]), 1, 1));"
        "tavix_native.saveToFile('no picture', 'data:image/png;base64,AAAA');");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(album)) {
        files.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(files, std::vector<std::string>{"IMG_0001.png"}) << "bytes that are no picture are not stored";
    int width = 0, height = 0;
    // The saved file is read back with the same straight, unflipped arguments. Its one pixel must
    // be the four bytes handed to toDataUrl.
    PixelBlock pixels =
        decodeImageFile(album + "/IMG_0001.png", &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(std::vector<uint8_t>(pixels.get(), pixels.get() + 4), (std::vector<uint8_t>{1, 2, 3, 255}));
    // Clearing the album directory keeps later saves out of the folder removed on the next line.
    PhotoAlbum::setDirectory("");
    std::filesystem::remove_all(album);
}

TEST_F(ImageScriptFunctions, CanvasWithoutContextGivesABlankPngOfItsSize) {
    // A canvas made with createCanvas(false) has no context. Its PNG must be all zero bytes, 5 * 3
    // * 4 = 60 of them.
    const Decoded decoded = decodeDataUrl(
        evalText("var canvas = tavix_native.createCanvas(false); canvas.width = 5; canvas.height = 3;"
                 "canvas.toDataURL()"));
    EXPECT_EQ(decoded.width, 5);
    EXPECT_EQ(decoded.height, 3);
    EXPECT_EQ(decoded.pixels, std::vector<uint8_t>(5 * 3 * 4, 0));
    // Without a size set, a canvas is 300 x 150.
    const Decoded initial = decodeDataUrl(evalText("tavix_native.createCanvas(false).toDataURL()"));
    EXPECT_EQ(initial.width, 300);
    EXPECT_EQ(initial.height, 150);
    // Empty canvases and ones larger than a browser makes give what a browser gives.
    EXPECT_EQ(evalText("canvas.width = 0; canvas.toDataURL()"), "data:,");
    EXPECT_EQ(evalText("canvas.width = 70000; canvas.height = 70000; canvas.toDataURL()"), "data:,");
}

}  // namespace
}  // namespace tavix
