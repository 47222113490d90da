/*
 * Builds a temporary tree whose work folder is the work directory and checks that the full decode,
 * the header read and the texture decode refuse paths that resolve outside it. The two fixture
 * pictures differ in size, so the size reported tells which file was read.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "runtime/render/image/ImageDecoder.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/GameFileAccess.h"

namespace tavix {
namespace {

// A work directory holding a 2x2 picture, a 3x2 picture beside it and a link from the work
// directory to that folder. A game's picture is decoded from the file the check allowed, however
// its path's links change after the load; the runtime's own pictures elsewhere still decode.
class GamePictureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the Xs of this writable array in place and creates the directory; base
        // keeps the resulting path.
        char pattern[] = "/tmp/tavix-pictures-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        base = pattern;
        const std::string fixtures = std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/images/";
        std::filesystem::create_directories(base + "/work/in");
        std::filesystem::create_directories(base + "/outside");
        std::filesystem::copy_file(fixtures + "trns.png", base + "/work/in/pic.png");
        std::filesystem::copy_file(fixtures + "rgba.png", base + "/outside/pic.png");
        // work/out points by absolute path at the outside folder, and work/swing points by
        // relative path at work/in; the swap test replaces swing.
        std::filesystem::create_directory_symlink(base + "/outside", base + "/work/out");
        std::filesystem::create_directory_symlink("in", base + "/work/swing");
        FileSystem::shared().setWorkDirectory(base + "/work/");
    }
    void TearDown() override {
        FileSystem::shared().reset();
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }

    // "WxH" of the decoded picture, or "none".
    static std::string decodedSize(const std::string& path) {
        int width = 0;
        int height = 0;
        PixelBlock pixels = decodeImageFile(path, &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
        // An empty pixel block, for a refused or failed read, is reported as none.
        return pixels ? std::to_string(width) + "x" + std::to_string(height) : "none";
    }
    static std::string headerSize(const std::string& path) {
        ImageInfo info;
        return readImageInfoFile(path, info) ? std::to_string(info.width) + "x" + std::to_string(info.height)
                                             : "none";
    }

    std::string base;
};

TEST_F(GamePictureFileTest, AGamePictureIsReadOnlyInsideTheRoots) {
    const struct {
        const char* name;
        std::string path;
        const char* size;
    } cases[] = {
        {"inside", base + "/work/in/pic.png", "2x2"},
        {"through a link out", base + "/work/out/pic.png", "none"},
        {"dot dot out", base + "/work/in/../../outside/pic.png", "none"},
        {"the runtime's own picture elsewhere", base + "/outside/pic.png", "3x2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodedSize(c.path), c.size) << c.name;
        EXPECT_EQ(headerSize(c.path), c.size) << c.name;
        int width = 0;
        int height = 0;
        // A texture is expected exactly when the other two readers return a size.
        const bool texture =
            decodeTextureFile(c.path, &width, &height, GL_RGBA, GL_UNSIGNED_BYTE, false, false) != nullptr;
        EXPECT_EQ(texture, std::string(c.size) != "none") << c.name;
    }
}

TEST_F(GamePictureFileTest, ALinkSwappedWhileDecodingNeverLeadsOut) {
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        const std::string spare = base + "/work/swing-next";
        // Bounded: stops when the decoding side is done, or after this many swaps.
        for (int n = 0; n < 10'000'000 && !done; ++n) {
            const std::string target = n % 2 == 0 ? base + "/outside" : "in";
            ::unlink(spare.c_str());
            if (::symlink(target.c_str(), spare.c_str()) == 0) {
                ::rename(spare.c_str(), (base + "/work/swing").c_str());
            }
        }
    });
    int decoded = 0;
    int refused = 0;
    // Alternates full decodes and header reads until each outcome has been seen 50 times, bounded
    // at 100000 tries.
    for (int n = 0; n < 100'000 && (decoded < 50 || refused < 50); ++n) {
        const std::string size =
            n % 2 == 0 ? decodedSize(base + "/work/swing/pic.png") : headerSize(base + "/work/swing/pic.png");
        if (size == "none") {
            ++refused;
        } else {
            ++decoded;
            // Any successful read must be the 2x2 inside picture; 3x2 would mean the outside file
            // was read.
            ASSERT_EQ(size, "2x2") << n;
        }
    }
    // Stops the swapper's loop, which checks this flag, before joining it.
    done = true;
    swapper.join();
    // Both counts reaching 50 shows that the swaps really interleaved with the reads.
    EXPECT_GE(decoded, 50);
    EXPECT_GE(refused, 50);
}

}  // namespace
}  // namespace tavix
