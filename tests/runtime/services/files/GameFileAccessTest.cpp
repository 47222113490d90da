/*
 * Tests GameFileAccess::confine and confineForWrite, which return a resolved path only while it
 * stays inside the work directory or the game folder and return no value otherwise. SetUp builds
 * both roots and an outside folder under one temporary base. It plants absolute, relative and
 * dangling links that lead out, and one link from the game into the work directory. Every case
 * runs with setKernelBeneathLookup on and off, and TearDown turns it back on and clears the game
 * folder because both settings are process-wide.
 */
#include "runtime/services/files/GameFileAccess.h"

#include "runtime/services/files/FileSystem.h"
#include "tests/runtime/services/files/ZipMaker.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tavix {
namespace {

using testing::TempDir;
using testing::writeWhole;

// A work directory and a game folder a game may read, a folder beside them it may not, and links
// from inside to both.
class GameFileAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string& b = base.path();
        for (const char* dir : {"work/sub", "game/img", "outside/dir"}) {
            std::filesystem::create_directories(b + dir);
        }
        writeWhole(b + "work/a.png", "a");
        writeWhole(b + "game/img/b.png", "b");
        writeWhole(b + "outside/secret.png", "s");
        writeWhole(b + "outside/dir/deep.png", "d");
        // A file whose name is literally "%2e%2e", showing that percent escapes are never decoded.
        writeWhole(b + "work/%2e%2e", "p");
        ASSERT_EQ(::symlink((b + "outside/secret.png").c_str(), (b + "work/file-out").c_str()), 0);
        ASSERT_EQ(::symlink((b + "outside/dir").c_str(), (b + "work/dir-out").c_str()), 0);
        // A link outside the roots to a file that does not exist.
        ASSERT_EQ(::symlink((b + "outside/none.png").c_str(), (b + "work/dangling-out").c_str()), 0);
        ASSERT_EQ(::symlink((b + "work/a.png").c_str(), (b + "game/link-in").c_str()), 0);
        // The relative target counts from the link's own folder, game/img, so two levels up
        // reaches outside/secret.png.
        ASSERT_EQ(::symlink("../../outside/secret.png", (b + "game/img/relative-out").c_str()), 0);
        files.setWorkDirectory(b + "work/");
        GameFileAccess::setGameFolder(b + "game");
    }
    void TearDown() override {
        files.reset();
        GameFileAccess::setGameFolder(std::string());
        setKernelBeneathLookup(true);
    }

    TempDir base;
    FileSystem& files = FileSystem::shared();
};

// read holds what confine returns and write what confineForWrite returns; only the write form
// accepts a path that does not exist yet.
struct Case {
    const char* name;
    std::string path;
    // The resolved path when the path is allowed; empty when refused.
    std::string read;
    std::string write;
};

// A package name without a leading slash passes confine unchanged but never confineForWrite, and
// one that climbs with ".." is refused. The percent-encoded slash case is writable because the
// whole text is one new file name inside work/.
TEST_F(GameFileAccessTest, ResolvesAndConfinesEveryKindOfPath) {
    const std::string b = base.path();
    const Case cases[] = {
        {"work file", b + "work/a.png", b + "work/a.png", b + "work/a.png"},
        {"game file", b + "game/img/b.png", b + "game/img/b.png", b + "game/img/b.png"},
        {"dot dot inside", b + "work/sub/../a.png", b + "work/a.png", b + "work/a.png"},
        {"dot segments", b + "work/./sub/./../a.png", b + "work/a.png", b + "work/a.png"},
        {"dot dot out of the work dir", b + "work/../outside/secret.png", "", ""},
        {"dot dot out of the game", b + "game/img/../../outside/secret.png", "", ""},
        {"absolute outside", b + "outside/secret.png", "", ""},
        {"system file", "/etc/passwd", "", ""},
        {"file system root", "/", "", ""},
        {"link to a file outside", b + "work/file-out", "", ""},
        {"through a linked folder", b + "work/dir-out/deep.png", "", ""},
        {"new file in a linked folder", b + "work/dir-out/new.png", "", ""},
        {"dangling link outside", b + "work/dangling-out", "", ""},
        {"relative link outside", b + "game/img/relative-out", "", ""},
        {"link from the game to the work dir", b + "game/link-in", b + "work/a.png", b + "work/a.png"},
        {"percent-encoded dots stay a name", b + "work/%2e%2e", b + "work/%2e%2e", b + "work/%2e%2e"},
        // Percent signs are letters of a name here; "%2e%2e" is a file, so nothing can go below it.
        {"percent-encoded dots do not climb", b + "work/%2e%2e/outside/secret.png", "", ""},
        {"percent-encoded slash", b + "work/..%2f..%2foutside%2fsecret.png", "",
         b + "work/..%2f..%2foutside%2fsecret.png"},
        {"NUL inside", b + "work/a.png" + std::string(1, '\0') + "/../../outside/secret.png", "", ""},
        {"new file inside", b + "work/sub/new.png", "", b + "work/sub/new.png"},
        {"new folders inside", b + "work/x/y/z", "", b + "work/x/y/z"},
        {"new folders climbing out", b + "work/x/../../outside/new.png", "", ""},
        {"new file outside", b + "outside/new.png", "", ""},
        {"trailing slash", b + "work/sub/", b + "work/sub", b + "work/sub"},
        {"package name", "img/c.png", "img/c.png", ""},
        {"package name climbing", "img/../../c.png", "", ""},
        {"package name starting up", "../c.png", "", ""},
        {"empty", "", "", ""},
    };
    // The kernel's lookup beneath a root and the walk of our own must agree.
    for (bool kernel : {true, false}) {
        setKernelBeneathLookup(kernel);
        for (const Case& c : cases) {
            // value_or turns a refusal into an empty string, matching the empty expectations.
            std::optional<std::string> read = GameFileAccess::confine(c.path);
            std::optional<std::string> write = GameFileAccess::confineForWrite(c.path);
            EXPECT_EQ(read.value_or(std::string()), c.read) << c.name << (kernel ? " (kernel)" : " (walk)");
            EXPECT_EQ(write.value_or(std::string()), c.write) << c.name << (kernel ? " (kernel)" : " (walk)");
        }
    }
}

TEST_F(GameFileAccessTest, OnlyTheCurrentGamesFolderCounts) {
    const std::string inGame = base.path() + "game/img/b.png";
    EXPECT_TRUE(GameFileAccess::confine(inGame));
    GameFileAccess::setGameFolder(std::string());
    // Clearing the game folder removes that root, so a path allowed a moment ago is refused.
    EXPECT_FALSE(GameFileAccess::confine(inGame));
    // Without a work directory nothing on the disk is the game's.
    files.reset();
    EXPECT_FALSE(GameFileAccess::confine(base.path() + "work/a.png"));
}

}  // namespace
}  // namespace tavix
