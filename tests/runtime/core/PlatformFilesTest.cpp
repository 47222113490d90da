/*
 * Exercises the file helpers inside scratch folders: making directories, reading, writing and
 * appending bytes, file-kind and absolute-path checks, renaming and removing, modification times,
 * and the resource and documents lookups. Each test gets its own ScratchDirectory in m_dir, and
 * TearDown resets AppPaths because some tests point the resource or data directory into it.
 */
#include "runtime/core/PlatformFiles.h"

#include "oskit/app/AppPaths.h"
#include "tests/runtime/core/ScratchDirectory.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <filesystem>
#include <string_view>
#include <vector>

namespace tavix {
namespace {

namespace fs = std::filesystem;

class PlatformFiles : public ::testing::Test {
protected:
    void TearDown() override { oskit::AppPaths::reset(); }
    // Uses size() rather than a NUL search, so embedded NULs compare exactly and the NUL that
    // readFile adds after the bytes is left out.
    std::string bytesOf(const ByteBuffer& buffer) {
        return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
    }
    test::ScratchDirectory m_dir;
};

TEST_F(PlatformFiles, MakeDirectoriesCreatesEveryMissingComponent) {
    struct Case {
        const char* name;
        std::vector<std::string> existingDirs;
        std::string existingFile;
        std::string path;
        bool result;
        std::vector<std::string> madeDirs;
    };
    // Each row lists the folders and the file made first, the path passed in, the expected result,
    // and the folders that must exist afterwards. For example, 'a//b/c' with 'a' present must make
    // a/b and a/b/c; a file named f makes both 'f' and 'f/g' fail.
    const Case cases[] = {
        {"trailing slash with first component present", {"a"}, "", "a/b/c/", true, {"a/b", "a/b/c"}},
        {"already there", {"a/b"}, "", "a/b", true, {"a/b"}},
        {"only the scratch folder present", {}, "", "x/y/z", true, {"x", "x/y", "x/y/z"}},
        {"doubled slash", {"a"}, "", "a//b/c", true, {"a/b", "a/b/c"}},
        {"a file in the way", {}, "f", "f/g", false, {}},
        {"the path itself is a file", {}, "f", "f", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scratch folder for each case keeps one row's folders from satisfying another
        // row.
        test::ScratchDirectory dir;
        for (const std::string& existing : c.existingDirs) {
            fs::create_directories(dir / existing);
        }
        if (!c.existingFile.empty()) {
            dir.write(c.existingFile, "x");
        }
        EXPECT_EQ(makeDirectories(dir / c.path), c.result);
        for (const std::string& made : c.madeDirs) {
            EXPECT_TRUE(fs::is_directory(dir / made)) << made;
        }
    }
}

TEST_F(PlatformFiles, MakeParentDirectoriesCreatesEverythingAboveTheLastComponent) {
    struct Case {
        const char* name;
        std::string path;
        bool result;
        std::string madeDir;  // empty: none expected
        std::string notMade;  // empty: nothing to check
    };
    const std::string root = m_dir.path();
    // An empty path fails. A name with no slash, or whose only slash comes first, has no parent to
    // make and succeeds. A single trailing slash is dropped, so r/s/ makes r but not s.
    const Case cases[] = {
        {"empty path", "", false, "", ""},
        {"no slash", "file.txt", true, "", ""},
        {"slash only at the start", "/file.txt", true, "", ""},
        {"file below missing folders", root + "/p/q/file.txt", true, root + "/p/q", root + "/p/q/file.txt"},
        {"one trailing slash is ignored", root + "/r/s/", true, root + "/r", root + "/r/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(makeParentDirectories(c.path), c.result);
        if (!c.madeDir.empty()) {
            EXPECT_TRUE(fs::is_directory(c.madeDir));
        }
        if (!c.notMade.empty()) {
            // notMade checks that the last component itself was not created.
            EXPECT_FALSE(fs::exists(c.notMade));
        }
    }
}

TEST_F(PlatformFiles, ReadFileGivesBytesFollowedByNul) {
    // The file holds 'a', a NUL and 'b'; size() reports 3, yet a NUL follows at index 3, so the
    // data can also be read as a C string.
    ByteBuffer contents = readFile(m_dir.write("text.txt", std::string("a\0b", 3)));
    ASSERT_EQ(contents.size(), 3u);
    EXPECT_EQ(bytesOf(contents), std::string("a\0b", 3));
    EXPECT_EQ(contents.data()[3], '\0');

    // Empty and missing files both give an empty buffer.
    EXPECT_TRUE(readFile(m_dir.write("empty.txt", "")).isEmpty());
    EXPECT_TRUE(readFile(m_dir / "missing.txt").isEmpty());
}

TEST_F(PlatformFiles, WriteFileReplacesContents) {
    std::string path = m_dir / "out.bin";
    // The shorter second write must leave only "second", so writing replaces the whole file rather
    // than overwriting its start.
    ASSERT_TRUE(writeFile(path, "first, longer", 13));
    ASSERT_TRUE(writeFile(path, "second", 6));
    EXPECT_EQ(test::readText(path), "second");

    // Null with length 0 succeeds and empties the file.
    EXPECT_TRUE(writeFile(path, nullptr, 0));
    EXPECT_EQ(test::readText(path), "");
}

TEST_F(PlatformFiles, WriteFileRefusesNullBytesWithLengthAndMissingFolder) {
    // Null with a nonzero length is refused before any file is created.
    EXPECT_FALSE(writeFile(m_dir / "null.bin", nullptr, 4));
    EXPECT_FALSE(fs::exists(m_dir / "null.bin"));
    // writeFile does not create missing folders, so this write fails.
    EXPECT_FALSE(writeFile(m_dir / "no/such/folder.bin", "x", 1));
}

TEST_F(PlatformFiles, AppendFileAddsToAbsolutePathsOnly) {
    std::string path = m_dir / "log.txt";
    EXPECT_TRUE(appendFile(path, "one ", 4));
    EXPECT_TRUE(appendFile(path, "two", 3));
    EXPECT_TRUE(appendFile(path, nullptr, 0));
    EXPECT_EQ(test::readText(path), "one two");

    // Relative and empty paths are refused, and nothing appears in the working directory.
    EXPECT_FALSE(appendFile("relative.txt", "x", 1));
    EXPECT_FALSE(fs::exists("relative.txt"));
    EXPECT_FALSE(appendFile("", "x", 1));
    // Null bytes with length 2 fail and leave the earlier text unchanged.
    EXPECT_FALSE(appendFile(path, nullptr, 2));
    EXPECT_EQ(test::readText(path), "one two");
}

TEST_F(PlatformFiles, FileKindTests) {
    std::string file = m_dir.write("f.txt", "x");
    fs::create_directories(m_dir / "d");
    struct Case {
        std::string path;
        bool regular;
        bool directory;
    };
    // A missing path is neither a regular file nor a directory.
    const Case cases[] = {{file, true, false}, {m_dir / "d", false, true}, {m_dir / "missing", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isRegularFile(c.path), c.regular);
        EXPECT_EQ(isDirectory(c.path), c.directory);
    }
}

TEST_F(PlatformFiles, AbsolutePathsStartWithSlash) {
    struct Case {
        const char* path;
        bool absolute;
    };
    // Only a leading slash counts, so '~/x' and './x' are relative and the empty string is not
    // absolute.
    const Case cases[] = {{"/", true},    {"/tmp/x", true}, {"tmp/x", false},
                          {"./x", false}, {"", false},      {"~/x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isAbsolutePath(c.path), c.absolute);
        EXPECT_EQ(isAbsoluteCPath(c.path), c.absolute);
    }
    // The C-string form also accepts null and answers false.
    EXPECT_FALSE(isAbsoluteCPath(nullptr));
}

TEST_F(PlatformFiles, RemoveAndRenameReportTheSystemCall) {
    std::string from = m_dir.write("from.txt", "moved");
    std::string to = m_dir / "to.txt";
    EXPECT_TRUE(renameFile(from, to));
    EXPECT_EQ(test::readText(to), "moved");
    // The second rename fails because from.txt is already gone; in the same way, the second remove
    // fails.
    EXPECT_FALSE(renameFile(from, to));
    EXPECT_TRUE(removeFile(to));
    EXPECT_FALSE(removeFile(to));
}

TEST_F(PlatformFiles, ModificationTimeInSeconds) {
    std::string path = m_dir.write("old.txt", "x");
    // utimes takes the access time and then the modification time; expecting 1600000000 shows that
    // the modification time is read and the 250000 microseconds are dropped.
    timeval times[2] = {{1500000000, 0}, {1600000000, 250000}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
    EXPECT_EQ(fileModificationTime(path), 1600000000);
    // A missing file reads as 0.
    EXPECT_EQ(fileModificationTime(m_dir / "missing"), 0);
}

TEST_F(PlatformFiles, ResourceFunctionsLookInTheResourceDirectory) {
    oskit::AppPaths::setResourceDirectory(m_dir.path());
    m_dir.write("scripts/boot.js", "boot();");
    EXPECT_EQ(getResourcePath(), m_dir.path());
    EXPECT_TRUE(resourceFileExists("scripts/boot.js"));
    // The checks are strict by kind: a folder is not a resource file, and a file is not a resource
    // directory.
    EXPECT_FALSE(resourceFileExists("scripts"));
    EXPECT_TRUE(resourceDirectoryExists("scripts"));
    EXPECT_FALSE(resourceDirectoryExists("scripts/boot.js"));
    EXPECT_EQ(bytesOf(readResourceFile("scripts/boot.js")), "boot();");
    // A missing resource gives an empty buffer.
    EXPECT_TRUE(readResourceFile("missing.js").isEmpty());
}

TEST_F(PlatformFiles, DocumentsDirectoryIsUnderTheDataDirectory) {
    oskit::AppPaths::setDataDirectory(m_dir.path());
    // Documents is a direct child of the data directory.
    EXPECT_EQ(getDocumentsDirectory(), m_dir / "Documents");
}

}  // namespace
}  // namespace tavix
