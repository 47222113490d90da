/*
 * Exercises the shared FileSystem instance: text reads with byte-order marks and charset
 * conversion, work-directory normalisation, lookup order across mounted zip packages and the
 * resource bundle, RC4-enciphered packages, parent-directory creation and reads from several
 * threads at once. The fixture points the bundle at one temporary directory and the work directory
 * at another. It unloads archives and resets the instance both before and after each test, because
 * that state is process-wide and would otherwise carry into the next test. Packages are built with
 * makeZip, and enciphered ones are the whole zip file run through Rc4Cipher.
 */
#include "runtime/services/files/FileSystem.h"

#include "oskit/app/AppPaths.h"
#include "runtime/core/Log.h"
#include "runtime/services/files/Rc4Cipher.h"
#include "tests/runtime/services/files/ZipMaker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tavix {
namespace {

using testing::makeZip;
using testing::readWhole;
using testing::TempDir;
using testing::writeWhole;

// Copies exactly size() bytes, so embedded NULs count and the terminator past the end does not.
std::string textOfBytes(const ByteBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

// Takes the bytes by value and ciphers the copy in place; RC4 XORs a keystream, so the same key
// applied again restores the original.
std::string enciphered(std::string bytes, const std::string& key) {
    Rc4Cipher(key).apply(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    return bytes;
}

class FileSystemTest : public ::testing::Test {
protected:
    // Clears mounts and settings left by any earlier test before pointing the work directory at
    // this test's temporary folder.
    void SetUp() override {
        oskit::AppPaths::setResourceDirectory(resources.path());
        files.unloadArchives();
        files.reset();
        files.setWorkDirectory(work.path());
    }
    void TearDown() override {
        files.unloadArchives();
        files.reset();
        // Drops any console sink a test installed, since such a lambda captures a vector local to
        // that test that is gone afterwards.
        setConsoleSink(nullptr);
        oskit::AppPaths::reset();
    }

    TempDir work;
    TempDir resources;
    // A reference to the process-wide instance rather than a fresh object, which is why SetUp and
    // TearDown must restore it.
    FileSystem& files = FileSystem::shared();
};

TEST_F(FileSystemTest, TextReadsHonourByteOrderMarksAndCharsets) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* charset;
        bool binary;
        std::string expected;
    } cases[] = {
        {"UTF-8 mark dropped",
         "\xEF\xBB\xBF"
         "A",
         "", false, "A"},
        {"binary keeps the mark",
         "\xEF\xBB\xBF"
         "A",
         "", true,
         "\xEF\xBB\xBF"
         "A"},
        {"lone little-endian mark", "\xFF\xFE", "", false, ""},
        {"lone big-endian mark", "\xFE\xFF", "", false, ""},
        {"UTF-16 little-endian with a pair", std::string("\xFF\xFE\x41\x00\xE9\x00\x3D\xD8\x00\xDE", 10), "",
         false, "A\xC3\xA9\xF0\x9F\x98\x80"},
        {"UTF-16 big-endian", std::string("\xFE\xFF\x00\x41\x00\xE9", 6), "", false, "A\xC3\xA9"},
        {"odd trailing byte dropped", std::string("\xFF\xFE\x41\x00\x42", 5), "", false, "A"},
        {"Latin-1 converted", "caf\xE9", "ISO-8859-1", false, "caf\xC3\xA9"},
        {"GBK converted", "\xC4\xE3\xBA\xC3", "GBK", false, "\xE4\xBD\xA0\xE5\xA5\xBD"},
        {"UTF8 in any case unchanged", "\xE9\xFF", "Utf8", false, "\xE9\xFF"},
        {"no charset means UTF-8", "h\xC3\xA9", "", false, "h\xC3\xA9"},
    };
    // Every case reuses one path and relies on each write replacing the previous contents.
    for (const Case& c : cases) {
        std::string path = work.path() + "text.txt";
        writeWhole(path, c.bytes);
        ByteBuffer text = files.readText(path, c.binary, c.charset);
        EXPECT_EQ(textOfBytes(text), c.expected) << c.what;
        // readText should leave a NUL just past the last byte so the buffer works as a C string;
        // empty results, such as a lone mark, skip the check.
        if (!text.isEmpty()) {
            EXPECT_EQ(text.data()[text.size()], 0) << c.what;
        }
    }
}

TEST_F(FileSystemTest, UnknownCharsetLogsAndKeepsTheBytes) {
    std::vector<std::string> lines;
    setConsoleSink([&](int, const char*, const char* text) { lines.push_back(text); });
    std::string path = work.path() + "latin.txt";
    writeWhole(path, "caf\xE9");
    EXPECT_EQ(textOfBytes(files.readText(path, false, "no-such-charset")), "caf\xE9");
    // Exactly one log line is expected, and its wording is compared character for character.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "File " + path + " Covert to charset \"no-such-charset\" failed");
}

TEST_F(FileSystemTest, SetWorkDirectoryEndsWithSlash) {
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {{"/data/game", "/data/game/"}, {"/data/game/", "/data/game/"}, {"", "/"}};
    for (const Case& c : cases) {
        files.setWorkDirectory(c.given);
        EXPECT_EQ(files.rootPath(), c.expected) << c.given;
    }
}

TEST_F(FileSystemTest, MountedPackageWinsOverBundleAndIsNotConverted) {
    writeWhole(resources.path() + "a.txt",
               "\xEF\xBB\xBF"
               "bundle");
    writeWhole(resources.path() + "only-bundle.txt", "b");
    std::string zip = makeZip(work.path() + "p.zip", {{"a.txt",
                                                       "\xEF\xBB\xBF"
                                                       "package"}});
    // Mounting the same zip twice succeeds and is counted twice; duplicates are not merged.
    ASSERT_TRUE(files.loadArchive(zip));
    ASSERT_TRUE(files.loadArchive(zip));
    EXPECT_EQ(files.archives().count(), 2u);

    // The package copy wins over the bundle, and its byte-order mark survives even with binary
    // false, so package entries skip the conversion that disk files get.
    EXPECT_EQ(textOfBytes(files.readText("a.txt", false)),
              "\xEF\xBB\xBF"
              "package");
    EXPECT_EQ(textOfBytes(files.readText("only-bundle.txt", false)), "b");
    EXPECT_TRUE(files.exists("a.txt"));
    EXPECT_TRUE(files.exists("only-bundle.txt"));
    EXPECT_FALSE(files.exists("nowhere.txt"));
    EXPECT_FALSE(files.exists(""));
    // exists also sees plain disk paths, such as the zip file itself.
    EXPECT_TRUE(files.exists(zip));
    EXPECT_TRUE(files.isDirectory(work.path()));
    EXPECT_FALSE(files.isDirectory("a.txt"));

    // With the packages gone the same name falls through to the bundle, whose mark is now dropped.
    files.unloadArchives();
    EXPECT_EQ(textOfBytes(files.readText("a.txt", false)), "bundle");
}

TEST_F(FileSystemTest, Rc4MatchesTheStandardCipher) {
    std::string text = "Plaintext";
    Rc4Cipher("Key").apply(reinterpret_cast<uint8_t*>(text.data()), text.size());
    // The ciphertext is fixed, so any change to the key schedule or keystream makes this fail.
    EXPECT_EQ(text, "\xBB\xF3\x16\xE8\xD9\x40\xAF\x0A\xD3");
}

TEST_F(FileSystemTest, EncipheredPackageMountsOnlyWithItsKey) {
    std::string plainZip = readWhole(makeZip(work.path() + "plain.zip", {{"game.js", "run()"}}));
    writeWhole(work.path() + "secret.pkg", enciphered(plainZip, "s3cret"));
    writeWhole(resources.path() + "bundled.pkg", enciphered(plainZip, "s3cret"));

    // Without a key the enciphered file is refused instead of being mounted as unreadable bytes.
    EXPECT_FALSE(files.loadArchive(work.path() + "secret.pkg")) << "no key set";
    files.setArchiveKey("wrong");
    EXPECT_FALSE(files.loadArchive(work.path() + "secret.pkg"));
    files.setArchiveKey("s3cret");
    // Once a key is set, an unenciphered zip is refused too, so the test expects loadArchive to
    // decipher with the current key.
    EXPECT_FALSE(files.loadArchive(work.path() + "plain.zip")) << "a plain package under a key";
    ASSERT_TRUE(files.loadArchive(work.path() + "secret.pkg"));
    // A bare name is looked up in the resource directory, where bundled.pkg was written.
    ASSERT_TRUE(files.loadArchive("bundled.pkg"));
    EXPECT_EQ(files.archives().count(), 2u);
    EXPECT_EQ(textOfBytes(files.readText("game.js", true)), "run()");

    // A separate ArchiveList mounts with mountPlain, which accepts only the unenciphered zip.
    ArchiveList own;
    EXPECT_TRUE(own.mountPlain(work.path() + "plain.zip"));
    EXPECT_FALSE(own.mountPlain(work.path() + "secret.pkg"));
}

TEST_F(FileSystemTest, MakeParentDirsNeedsADirectoryPart) {
    // A name with no slash, or only a leading one, has no directory part to create, so both return
    // false.
    EXPECT_FALSE(files.makeParentDirs("file.txt"));
    EXPECT_FALSE(files.makeParentDirs("/file.txt"));
    EXPECT_TRUE(files.makeParentDirs(work.path() + "x/y/file.txt"));
    EXPECT_TRUE(files.isDirectory(work.path() + "x/y"));
    // A second call with the directories already present still succeeds.
    EXPECT_TRUE(files.makeParentDirs(work.path() + "x/y/file.txt"));
}

TEST_F(FileSystemTest, ConcurrentReadsFromFourThreadsAgree) {
    std::vector<testing::ZipItem> items;
    // Entry n holds 1000 + n copies of the letter 'a' + n, so size and content identify it; for
    // example, e1 is 1001 bytes of 'b'.
    for (int n = 0; n < 20; ++n) {
        items.push_back({"e" + std::to_string(n), std::string(1000 + n, static_cast<char>('a' + n))});
    }
    std::string plain = readWhole(makeZip(work.path() + "many.zip", items));
    writeWhole(work.path() + "many.pkg", enciphered(plain, "k"));
    // The plain zip is mounted before the key is set and the enciphered copy after, so both
    // archives are live together.
    ASSERT_TRUE(files.loadArchive(work.path() + "many.zip"));
    files.setArchiveKey("k");
    ASSERT_TRUE(files.loadArchive(work.path() + "many.pkg"));
    writeWhole(work.path() + "disk.txt", "disk");

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 100; ++round) {
                // Thread t starts at entry t, so in one round the four threads read neighbouring
                // entries; round 5 gives entries 5, 6, 7 and 8.
                int n = (round + t) % 20;
                std::string expected(1000 + n, static_cast<char>('a' + n));
                // Package reads, existence checks, entry metadata and a disk read run against each
                // other; any wrong answer is counted atomically and checked once after the threads
                // join.
                if (textOfBytes(files.readText("e" + std::to_string(n), false)) != expected ||
                    !files.exists("e" + std::to_string(n)) || files.archiveEntryInfo("e1").size != 1001 ||
                    textOfBytes(files.readText(work.path() + "disk.txt", false)) != "disk") {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace tavix
