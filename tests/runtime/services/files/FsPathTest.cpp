#include "runtime/services/files/FsPath.h"

#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/GameFiles.h"
#include "tests/runtime/services/files/ZipMaker.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace tavix {
namespace {

using testing::makeZip;
using testing::TempDir;
using testing::writeWhole;

class FsPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.unloadArchives();
        files.setWorkDirectory(work.path());
        FileRoots::createMiniGameRoots();
    }
    void TearDown() override {
        files.unloadArchives();
        files.reset();
        FileRoots::clearRoots();
    }

    TempDir work;
    FileSystem& files = FileSystem::shared();
};

TEST_F(FsPathTest, CreatesTheFiveRoots) {
    for (const char* root : {"user", "cache", "tmp", "package", "subpacks"}) {
        EXPECT_TRUE(std::filesystem::is_directory(work.path() + root)) << root;
    }
    // The root carries a trailing slash so names can be appended directly.
    EXPECT_EQ(FileRoots::subpacksRoot(), work.path() + "subpacks/");
}

TEST_F(FsPathTest, ResolvesScriptPathsInsideTheirRoots) {
    const std::string& w = work.path();
    // name is the text a script would see, with a package path losing its leading slash. Dot-dot
    // is clamped at the root, so user/../../etc/passwd lands on user/etc/passwd. The scheme must
    // be lowercase while the host matches in any case, and query and fragment are cut from the
    // disk path. Invalid paths return their input unchanged as diskPath.
    struct Case {
        const char* text;
        FsPathKind kind;
        std::string name;
        std::string diskPath;
    } cases[] = {
        {"user://user/a/../b.txt", FsPathUser, "user://user/a/../b.txt", w + "user/b.txt"},
        {"user://USER/b.txt", FsPathUser, "user://USER/b.txt", w + "user/b.txt"},
        {"user://user", FsPathUser, "user://user", w + "user/"},
        {"user://cache/s/x.png?v=1#f", FsPathCache, "user://cache/s/x.png?v=1#f", w + "cache/s/x.png"},
        {"user://tmp/t.bin", FsPathTmp, "user://tmp/t.bin", w + "tmp/t.bin"},
        {"user://user/../../etc/passwd", FsPathUser, "user://user/../../etc/passwd", w + "user/etc/passwd"},
        {"user://user/a/../../..", FsPathUser, "user://user/a/../../..", w + "user/"},
        {"/images/a.png", FsPathPackage, "images/a.png", w + "package/images/a.png"},
        {"images/a.png", FsPathPackage, "images/a.png", w + "package/images/a.png"},
        {"USER://user/b.txt", FsPathInvalid, "USER://user/b.txt", "USER://user/b.txt"},
        {"user://other/b.txt", FsPathInvalid, "user://other/b.txt", "user://other/b.txt"},
        {"user://x@user/b.txt", FsPathInvalid, "user://x@user/b.txt", "user://x@user/b.txt"},
        {"http://h/a.png", FsPathInvalid, "http://h/a.png", "http://h/a.png"},
        {"./a.png", FsPathInvalid, "./a.png", "./a.png"},
        {"../a.png", FsPathInvalid, "../a.png", "../a.png"},
        {":a.png", FsPathInvalid, ":a.png", ":a.png"},
        {"a/../../x", FsPathInvalid, "a/../../x", "a/../../x"},
        {"a/..", FsPathInvalid, "a/..", "a/.."},
        {"//etc/passwd", FsPathInvalid, "//etc/passwd", "//etc/passwd"},
        {"", FsPathInvalid, "", ""},
    };
    for (const Case& c : cases) {
        FsPath path(c.text);
        EXPECT_EQ(path.kind(), c.kind) << c.text;
        EXPECT_EQ(path.name(), c.name) << c.text;
        EXPECT_EQ(path.diskPath(), c.diskPath) << c.text;
    }
    // The system would read "user://user/..\0x" as the user root's parent.
    EXPECT_EQ(FsPath(std::string("user://user/..\0x", 16)).kind(), FsPathInvalid);
}

TEST_F(FsPathTest, RunModeZeroLeavesBareRelativePaths) {
    // With no roots, the scheme, host and leading slash are stripped, leaving paths relative to
    // the process's current directory.
    FileRoots::clearRoots();
    EXPECT_EQ(FsPath("user://user/b.txt").diskPath(), "b.txt");
    EXPECT_EQ(FsPath("/img/a.png").diskPath(), "img/a.png");
}

TEST_F(FsPathTest, StatGivesDiskAndPackageValues) {
    writeWhole(work.path() + "user/save.dat", "12345");
    writeWhole(work.path() + "user/main.js", "x");
    std::filesystem::create_directories(work.path() + "user/folder");
    // The third makeZip argument sets the entry's modification time, which stat reports for both
    // times below.
    ASSERT_TRUE(files.loadArchive(makeZip(work.path() + "p.zip", {{"img/a.png", "png!"}}, 0x5A2B6C3D)));

    auto file = FsPath("user://user/save.dat").stat();
    ASSERT_TRUE(file);
    struct stat info {};
    // Disk values are checked against the system's own stat of the same file.
    ASSERT_EQ(::stat((work.path() + "user/save.dat").c_str(), &info), 0);
    EXPECT_EQ(file->size, 5);
    EXPECT_EQ(file->mode, static_cast<int64_t>(info.st_mode));
    EXPECT_EQ(file->lastModifiedTime, static_cast<int64_t>(info.st_mtime));
    EXPECT_EQ(file->lastAccessedTime, static_cast<int64_t>(info.st_atime));
    EXPECT_FALSE(file->isDirectory);

    auto folder = FsPath("user://user/folder").stat();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isDirectory);

    auto entry = FsPath("img/a.png").stat();
    ASSERT_TRUE(entry);
    // A package entry reports this constant mode together with the entry's own size and time.
    EXPECT_EQ(entry->mode, 33152);
    EXPECT_EQ(entry->size, 4);
    EXPECT_EQ(entry->lastModifiedTime, 0x5A2B6C3D);
    EXPECT_EQ(entry->lastAccessedTime, 0x5A2B6C3D);
    EXPECT_FALSE(entry->isDirectory);

    // main.js really exists on disk, yet stat gives nothing for it.
    EXPECT_FALSE(FsPath("user://user/main.js").stat()) << "script sources give none";
    EXPECT_FALSE(FsPath("user://user/missing").stat());
    EXPECT_FALSE(FsPath("user://nowhere/x").stat());
}

TEST_F(FsPathTest, PackagePathExistsOnlyWhileMounted) {
    ASSERT_TRUE(files.loadArchive(makeZip(work.path() + "p.zip", {{"snd/a.mp3", "mp3"}})));
    // Extraction writes the entry to the same relative path under package/ and returns that disk
    // path.
    std::string disk = extractPackagedFile("snd/a.mp3");
    EXPECT_EQ(disk, work.path() + "package/snd/a.mp3");
    EXPECT_EQ(testing::readWhole(disk), "mp3");
    EXPECT_EQ(toDiskPath("/snd/a.mp3"), disk);
    // extractPackagedFile takes the name as given, whereas toDiskPath strips the leading slash
    // first.
    EXPECT_EQ(extractPackagedFile("/snd/a.mp3"), "") << "the leading '/' is kept and not found";
    EXPECT_EQ(extractPackagedFile("user://user/x"), "");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(FsPath("snd/a.mp3").readAll(true).data())), "mp3");

    files.unloadArchives();
    // The extracted copy still on disk does not make the package path exist once its archive is
    // unloaded.
    EXPECT_FALSE(FsPath("snd/a.mp3").exists());
    EXPECT_EQ(toDiskPath("snd/a.mp3"), "");
}

TEST_F(FsPathTest, PackageEntriesCannotBeExtractedOutsideTheRoot) {
    ASSERT_TRUE(files.loadArchive(makeZip(work.path() + "evil.zip", {{"../../escaped.txt", "x"}})));
    std::string out;
    // An entry name that climbs with ".." is refused both here and by extraction, and nothing is
    // written beside the work directory.
    EXPECT_FALSE(staticUnzipFile("../../escaped.txt", out));
    EXPECT_FALSE(std::filesystem::exists(work.path() + "../escaped.txt"));
    EXPECT_EQ(extractPackagedFile("../../escaped.txt"), "");
}

TEST_F(FsPathTest, ParentDirectoryCutsTheLastComponent) {
    struct Case {
        const char* text;
        const char* parent;
    } cases[] = {{"a/b/", "a"}, {"a/b", "a"}, {"/abc", ""}, {"abc", ""}, {"", ""}, {"/x/y", "/x"}};
    for (const Case& c : cases) {
        EXPECT_EQ(parentDirectory(c.text), c.parent) << c.text;
    }
}

TEST_F(FsPathTest, TempFileNamesAlwaysDiffer) {
    std::string disk1, script1, disk2, script2;
    EXPECT_TRUE(makeTempFilePath(&disk1, &script1, ".png"));
    EXPECT_TRUE(makeTempFilePath(&disk2, &script2, ".png"));
    EXPECT_NE(disk1, disk2);
    // Both names carry the tmp prefix and the script name maps back to the disk name; the file is
    // only named, not created.
    EXPECT_EQ(disk1.rfind(work.path() + "tmp/tmp_", 0), 0u);
    EXPECT_EQ(script1.rfind("user://tmp/tmp_", 0), 0u);
    EXPECT_EQ(FsPath(script1).diskPath(), disk1);
    EXPECT_FALSE(std::filesystem::exists(disk1));
}

// Run mode 0 has no tmp root; a bare name would be a file in the current directory.
TEST_F(FsPathTest, NoTempFileNameWithoutTheRoots) {
    FileRoots::clearRoots();
    std::string disk = "earlier";
    std::string script = "earlier";
    // Failure clears both outputs instead of leaving their earlier contents.
    EXPECT_FALSE(makeTempFilePath(&disk, &script, ".png"));
    EXPECT_EQ(disk, "");
    EXPECT_EQ(script, "");
}

TEST_F(FsPathTest, RecursiveRemovalDoesNotFollowLinks) {
    writeWhole(work.path() + "outside/keep.txt", "keep");
    writeWhole(work.path() + "user/d/sub/f.txt", "f");
    // A link inside the tree points at a folder outside it.
    ASSERT_EQ(symlink((work.path() + "outside").c_str(), (work.path() + "user/d/link").c_str()), 0);
    EXPECT_FALSE(GameFiles::remove(work.path() + "user/d", false)) << "not empty";
    EXPECT_TRUE(GameFiles::remove(work.path() + "user/d", true));
    EXPECT_FALSE(std::filesystem::exists(work.path() + "user/d"));
    // Removal deleted the link itself, not the folder it pointed at.
    EXPECT_TRUE(std::filesystem::exists(work.path() + "outside/keep.txt"));
    // Removing a path that is already gone reports false.
    EXPECT_FALSE(GameFiles::remove(work.path() + "user/d", true));
}

}  // namespace
}  // namespace tavix
