/*
 * Checks the compressed script bundle against the script sources in the tree. The first test
 * inflates the whole bundle, rebuilds each entry by joining its source files, and compares the
 * result with ScriptBundle::script; it also checks the NUL after each script and that every byte
 * is ASCII. The second test feeds inflateExact damaged copies of the compressed bytes and wrong
 * sizes, and expects each call to fail with the output emptied.
 */
#include "runtime/core/ScriptBundle.h"

#include "runtime/scripts/ScriptBundleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tavix {
namespace {

// Reads from the source tree under TAVIX_SOURCE_DIR; a missing file gives an empty string, which
// the loop below rejects.
std::string readScriptSource(std::string_view name) {
    std::ifstream in(std::string(TAVIX_SOURCE_DIR) + "/runtime/scripts/" + std::string(name),
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ScriptBundle, InflatesToTheScriptSourcesInOrder) {
    std::string bytes;
    ASSERT_TRUE(uncompressToString(bytes));
    // The inflated length must match the recorded size exactly.
    EXPECT_EQ(bytes.size(), script_bundle::kInflatedSize);

    ScriptBundle bundle;
    // Before load, every script reads as empty.
    EXPECT_EQ(bundle.script(ScriptBundle::WebGame), "");
    ASSERT_TRUE(bundle.load());
    // Each entry and the files joined into it, in order, one line apart.
    const struct {
        const char* name;
        std::vector<const char*> files;
    } entries[] = {
        {"TXMLParser.js",
         {"TXMLParser.js", "TXMLNodes.js", "TXMLDocument.js", "TXMLSerializer.js", "TXMLSelectors.js"}},
        {"WebGame.js",
         {"AnimationFrames.js", "CanvasContexts.js", "ReactionWatch.js", "WebGame.js", "ConsoleArgs.js",
          "WebGameNodes.js", "WebGameDom.js", "WebGamePage.js", "WebGameCharsets.js", "WebGameData.js", "WebGameUrl.js",
          "WebGameFetch.js", "WebGameEvents.js", "WebGameSensors.js", "WebGameSocket.js", "WebGameInput.js", "WebGameWebGL.js",
          "WebGameColor.js", "WebGameCanvasFont.js", "WebGameCanvas2d.js", "WebGameCanvas2dImages.js", "WebGameGLBatch.js",
          "WebGameCanvas2dBatch.js", "WebGamePath2d.js", "WebGameMedia.js", "WebGameFonts.js", "WebGameWindow.js",
          "WebGameXml.js", "WebGameTransformList.js", "WebGameGeometry.js", "WebGamePerformance.js",
          "WebGameServices.js", "WebGameMessages.js", "WebGameGlobals.js", "WebGameStorage.js",
          "WebGameIndexedDBValues.js", "WebGameIndexedDB.js", "WebGameIndexedDBStore.js",
          "WebGameNative.js", "WebGameNativeContent.js"}},
        {"WAGame.js",
         {"AnimationFrames.js", "CanvasContexts.js", "ReactionWatch.js", "WAGame.js", "ConsoleArgs.js",
          "WAGameCanvas.js", "WebGameWebGL.js", "WebGameColor.js", "WebGameCanvasFont.js", "WebGameCanvas2d.js",
          "WebGameCanvas2dImages.js",
          "WebGameGLBatch.js", "WebGameCanvas2dBatch.js", "WAGameInput.js", "WAGameNetwork.js", "WAGameMedia.js",
          "WAGameDevice.js", "WAGameFiles.js", "WAGameLaunch.js"}},
    };
    // Keeps this table and kScriptCount in step at compile time.
    static_assert(std::size(entries) == ScriptBundle::kScriptCount);
    for (size_t i = 0; i < ScriptBundle::kScriptCount; ++i) {
        SCOPED_TRACE(entries[i].name);
        EXPECT_EQ(ScriptBundle::scriptName(i), entries[i].name);
        std::string source;
        for (const char* file : entries[i].files) {
            std::string part = readScriptSource(file);
            ASSERT_FALSE(part.empty()) << file;
            // Files are joined with one newline between them and none at the end; files A and B
            // give A, then "\n", then B.
            source += (source.empty() ? "" : "\n") + part;
        }
        EXPECT_EQ(bundle.script(i), source);
        // Each script is followed by a NUL so it can be handed on as a C string.
        ASSERT_LT(ScriptBundle::scriptOffset(i) + source.size(), bytes.size());
        EXPECT_EQ(bytes[ScriptBundle::scriptOffset(i) + source.size()], '\0');
    }
    // An index past the last script gives an empty string rather than an error.
    EXPECT_EQ(bundle.script(ScriptBundle::kScriptCount), "");
    // ASCII only: the engine keeps each script as one byte a character.
    EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(),
                            [](char c) { return static_cast<unsigned char>(c) > 0x7F; }),
              0);
}

TEST(ScriptBundle, InflateExactRejectsDamagedStreamsAndWrongSizes) {
    const std::vector<uint8_t> good(script_bundle::kCompressed,
                                    script_bundle::kCompressed + script_bundle::kCompressedSize);
    const size_t size = script_bundle::kInflatedSize;
    std::string out;
    ASSERT_TRUE(inflateExact(good.data(), good.size(), size, out));

    std::vector<uint8_t> corrupt = good;
    // One byte in the middle of the stream is changed as well, so the damage is not only in the
    // check value.
    corrupt[corrupt.size() / 2] ^= 0x55;
    corrupt[corrupt.size() - 2] ^= 0xFF;  // inside the Adler-32 check value
    std::vector<uint8_t> badHeader = good;
    // A zero first byte makes the zlib header invalid.
    badHeader[0] = 0x00;

    const struct {
        const char* name;
        std::vector<uint8_t> stream;
        size_t expectedSize;
    } cases[] = {
        {"corrupted bytes", corrupt, size},
        {"bad header", badHeader, size},
        {"short stream", std::vector<uint8_t>(good.begin(), good.end() - 6), size},
        {"expected size too large", good, size + 1},
        {"expected size too small", good, size - 1},
        {"empty input", {}, size},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from "stale" shows that a failing call clears the output rather than leaving
        // old text in it.
        out = "stale";
        EXPECT_FALSE(inflateExact(c.stream.data(), c.stream.size(), c.expectedSize, out));
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
}  // namespace tavix
