#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/services/network/DownloadFile.h"
#include "tests/runtime/services/network/NetworkTestSupport.h"

namespace tavix::test {
namespace {

bool writeText(DownloadFile& file, const std::string& text) {
    return file.write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A body shows under no name while it is received, and under its own name only whole.
TEST(DownloadFileTest, ABodyAppearsOnlyWholeAndUnderItsName) {
    ScratchDir scratch;
    const std::string path = scratch / "game.bin";
    DownloadFile file;
    ASSERT_TRUE(file.create(path));
    ASSERT_TRUE(writeText(file, "first response"));
    ASSERT_TRUE(file.rewind());
    ASSERT_TRUE(writeText(file, "body"));
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(file.publish());
    EXPECT_FALSE(file);
    EXPECT_EQ(readFileText(path), "body");
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"game.bin"});
}

// Replacing keeps the old file whole for a reader that has it open; a "#temp" file an interrupted
// download left and an empty folder in the way are replaced too.
TEST(DownloadFileTest, ReplacesWhatIsThereInOneStep) {
    ScratchDir scratch;
    const std::string path = scratch.write("game.bin", "old body");
    scratch.write("game.bin#temp", "left by a crash");
    std::ifstream reader(path, std::ios::binary);
    DownloadFile file;
    ASSERT_TRUE(file.create(path));
    ASSERT_TRUE(writeText(file, "new body"));
    ASSERT_TRUE(file.publish());
    EXPECT_EQ(readFileText(path), "new body");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old body");
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"game.bin"});

    const std::string folder = scratch / "folder";
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(file.create(folder));
    ASSERT_TRUE(writeText(file, "file now"));
    ASSERT_TRUE(file.publish());
    EXPECT_EQ(readFileText(folder), "file now");
}

TEST(DownloadFileTest, DiscardLeavesNothingAndAMissingFolderSaysSo) {
    ScratchDir scratch;
    DownloadFile file;
    ASSERT_TRUE(file.create(scratch / "dropped"));
    ASSERT_TRUE(writeText(file, "partial"));
    file.discard();
    EXPECT_FALSE(file);
    EXPECT_TRUE(namesIn(scratch.path()).empty());
    EXPECT_FALSE(file.publish());

    EXPECT_FALSE(file.create(scratch / "missing/file"));
    EXPECT_EQ(errno, ENOENT);
}

// Where there are no nameless files, a body is a named temporary file: bodies of one destination at
// once each take their own name, and one that is closed unfinished stays until a later body of
// the destination replaces it.
TEST(DownloadFileTest, NamedBodiesOfOneFileAtOnceEachTakeTheirOwnName) {
    struct NamedBodies {
        NamedBodies() { DownloadFile::allowNamelessFiles(false); }
        ~NamedBodies() { DownloadFile::allowNamelessFiles(true); }
    } named;
    ScratchDir scratch;
    const std::string path = scratch / "sound.mp3";
    DownloadFile first;
    DownloadFile second;
    ASSERT_TRUE(first.create(path));
    ASSERT_TRUE(second.create(path));
    EXPECT_EQ(namesIn(scratch.path()), (std::vector<std::string>{"sound.mp3#temp", "sound.mp3#temp2"}));
    ASSERT_TRUE(writeText(first, "one"));
    ASSERT_TRUE(writeText(second, "two"));
    ASSERT_TRUE(second.publish());
    ASSERT_TRUE(first.publish());
    EXPECT_EQ(readFileText(path), "one");

    DownloadFile interrupted;
    ASSERT_TRUE(interrupted.create(path));
    ASSERT_TRUE(writeText(interrupted, "part"));
    interrupted.close();
    EXPECT_EQ(readFileText(path + "#temp"), "part");
    ASSERT_TRUE(first.create(path));
    ASSERT_TRUE(writeText(first, "whole"));
    ASSERT_TRUE(first.publish());
    EXPECT_EQ(readFileText(path), "whole");
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"sound.mp3"});
}

// Every name is made in the folder opened when the body was: a link swapped in for the folder's
// path meanwhile, or planted under the temporary name, leads nothing elsewhere.
TEST(DownloadFileTest, NamesAreMadeInTheFolderOpenedFirst) {
    ScratchDir scratch;
    const std::string outside = scratch / "outside";
    std::filesystem::create_directory(outside);
    const std::string folder = scratch / "game";
    std::filesystem::create_directory(folder);
    scratch.write("game/save.bin", "old");
    DownloadFile file;
    ASSERT_TRUE(file.create(folder + "/save.bin"));
    ASSERT_TRUE(writeText(file, "new"));
    std::filesystem::rename(folder, scratch / "moved");
    std::filesystem::create_directory_symlink(outside, folder);
    ASSERT_TRUE(file.publish());
    EXPECT_TRUE(namesIn(outside).empty());
    EXPECT_EQ(readFileText(scratch / "moved/save.bin"), "new");

    struct NamedBodies {
        NamedBodies() { DownloadFile::allowNamelessFiles(false); }
        ~NamedBodies() { DownloadFile::allowNamelessFiles(true); }
    } named;
    const std::string victim = scratch.write("outside/victim", "keep");
    std::filesystem::create_symlink(victim, scratch / "moved/save.bin#temp");
    ASSERT_TRUE(file.create(scratch / "moved/save.bin"));
    ASSERT_TRUE(writeText(file, "named"));
    ASSERT_TRUE(file.publish());
    EXPECT_EQ(readFileText(victim), "keep");
    EXPECT_EQ(readFileText(scratch / "moved/save.bin"), "named");
    EXPECT_EQ(namesIn(scratch / "moved"), std::vector<std::string>{"save.bin"});
}

}  // namespace
}  // namespace tavix::test
