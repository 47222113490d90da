/*
 * Checks ZipArchive against zips built with ZipMaker. The same archive opened from a path and from
 * memory must list and read alike. Folder entries stay out of the index, a duplicate name keeps
 * its first entry, and reopening or closing replaces the index. Every buffer read back has a NUL
 * one past its size. Sources that are not zips fail to open and leave no entries. Archives whose
 * size records lie, and compression bombs with honest records, still open and report the entry,
 * but reading it gives nothing.
 */
#include "runtime/services/files/ZipArchive.h"

#include "tests/runtime/services/files/ZipMaker.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tavix {
namespace {

using testing::makeDeflateBomb;
using testing::makeZip;
using testing::readWhole;
using testing::TempDir;
using testing::ZipItem;

// Copies exactly size() bytes, so embedded NULs stay and the terminator one past the end, checked
// separately, is left out.
std::string bytesOf(const ByteBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

// Writes value low byte first over the four bytes starting at at, as zip records store numbers;
// 0x00001388 becomes 88 13 00 00. The bytes at to at + 3 must already exist in bytes.
void putLe32(std::string& bytes, size_t at, uint32_t value) {
    for (int n = 0; n < 4; ++n) {
        bytes[at + n] = static_cast<char>(value >> (8 * n));
    }
}

// Rewrites the recorded sizes of the first entry in both the local header and the directory.
std::string withRecordedSizes(std::string zip, uint32_t compressed, uint32_t uncompressed) {
    // makeZip writes entries before the directory, so the first local header and the first
    // directory record both belong to the first entry. In the zip format a local header keeps the
    // compressed size at offset 18 and the uncompressed size at 22; a directory record keeps them
    // at 20 and 24. Both copies are changed so neither contradicts the other.
    size_t local = zip.find("PK\x03\x04");
    size_t central = zip.find("PK\x01\x02");
    putLe32(zip, local + 18, compressed);
    putLe32(zip, local + 22, uncompressed);
    putLe32(zip, central + 20, compressed);
    putLe32(zip, central + 24, uncompressed);
    return zip;
}

// Each test gets its own temporary folder, removed afterwards. dosTime equals makeZip's default,
// so every entry made here must report it back.
class ZipArchiveTest : public ::testing::Test {
protected:
    TempDir dir;
    const uint32_t dosTime = 0x5A2B6C3D;
};

TEST_F(ZipArchiveTest, ReadsEntriesFromFileAndMemoryAlike) {
    std::string big(5000, 'x');
    std::string path =
        makeZip(dir.path() + "a.zip",
                {{"dir/", ""}, {"dir/stored.txt", "plain", false}, {"deflated.bin", big, true}});
    // The whole file as bytes, so openMemory sees exactly what openFile reads from disk.
    std::string memory = readWhole(path);
    ZipArchive fromFile;
    ZipArchive fromMemory;
    ASSERT_TRUE(fromFile.openFile(path));
    ASSERT_TRUE(fromMemory.openMemory(reinterpret_cast<const uint8_t*>(memory.data()), memory.size()));

    for (ZipArchive* archive : {&fromFile, &fromMemory}) {
        // Two, not three: the folder entry "dir/" is not indexed, as the next line also checks.
        EXPECT_EQ(archive->entryCount(), 2u);
        EXPECT_FALSE(archive->contains("dir/"));
        auto stored = archive->readEntry("dir/stored.txt");
        ASSERT_TRUE(stored);
        EXPECT_EQ(bytesOf(*stored), "plain");
        // The byte one past the size is a NUL terminator, so a text entry can be used as a C
        // string.
        EXPECT_EQ(stored->data()[stored->size()], 0);
        auto deflated = archive->readEntry("deflated.bin");
        ASSERT_TRUE(deflated);
        EXPECT_EQ(bytesOf(*deflated), big);
        ZipEntryStat info = archive->entryInfo("deflated.bin");
        // entryInfo reports the inflated size, not the compressed one.
        EXPECT_EQ(info.size, 5000u);
        EXPECT_EQ(info.dosTime, dosTime);
        EXPECT_FALSE(archive->readEntry("missing"));
        // An unknown name gives an all-zero record rather than a failure.
        ZipEntryStat missing = archive->entryInfo("missing");
        EXPECT_EQ(missing.size, 0u);
        EXPECT_EQ(missing.dosTime, 0u);
    }
}

TEST_F(ZipArchiveTest, DirectoryOnlyZipHasEmptyIndex) {
    ZipArchive archive;
    // The archive holds only folder entries, so it opens with nothing indexed.
    ASSERT_TRUE(archive.openFile(makeZip(dir.path() + "d.zip", {{"a/", ""}, {"a/b/", ""}})));
    EXPECT_EQ(archive.entryCount(), 0u);
    EXPECT_FALSE(archive.contains("a/"));
}

TEST_F(ZipArchiveTest, FirstOfTwoEqualNamesWins) {
    ZipArchive archive;
    // Both entries carry the same name; the index keeps the first one met.
    ASSERT_TRUE(archive.openFile(makeZip(dir.path() + "dup.zip", {{"x", "first"}, {"x", "second"}})));
    EXPECT_EQ(bytesOf(*archive.readEntry("x")), "first");
}

TEST_F(ZipArchiveTest, EmptyEntryIsZeroSizedWithItsTerminator) {
    ZipArchive archive;
    ASSERT_TRUE(archive.openFile(makeZip(dir.path() + "e.zip", {{"empty", "", false}})));
    auto entry = archive.readEntry("empty");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->size(), 0u);
    // Even a zero-size entry gets a buffer, holding just its terminator.
    ASSERT_NE(entry->data(), nullptr);
    EXPECT_EQ(entry->data()[0], 0);
}

TEST_F(ZipArchiveTest, ReopeningRebuildsTheIndexFromTheNewSource) {
    ZipArchive archive;
    ASSERT_TRUE(archive.openFile(makeZip(dir.path() + "1.zip", {{"one", "1"}})));
    // Opening a second source on the same object drops everything from the first.
    ASSERT_TRUE(archive.openFile(makeZip(dir.path() + "2.zip", {{"two", "2"}})));
    EXPECT_FALSE(archive.contains("one"));
    EXPECT_EQ(bytesOf(*archive.readEntry("two")), "2");
    // After close nothing is listed or readable.
    archive.close();
    EXPECT_FALSE(archive.contains("two"));
    EXPECT_FALSE(archive.readEntry("two"));
}

TEST_F(ZipArchiveTest, DamagedSourcesDoNotOpen) {
    // Starts with the zip signature letters but has no zip structure behind them.
    std::string garbage = "PK not a zip at all";
    ZipArchive archive;
    EXPECT_FALSE(archive.openFile(dir.path() + "missing.zip"));
    EXPECT_FALSE(archive.openMemory(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()));
    // The failed opens leave the index empty.
    EXPECT_EQ(archive.entryCount(), 0u);
}

TEST_F(ZipArchiveTest, LyingDirectorySizesGiveNoEntry) {
    std::string stored = readWhole(makeZip(dir.path() + "s.zip", {{"e", "0123456789", false}}));
    std::string deflated = readWhole(makeZip(dir.path() + "d.zip", {{"e", std::string(5000, 'z'), true}}));
    uint32_t compressed = 0;
    // Takes the real compressed size from the first directory record, so the deflated cases lie
    // only about the uncompressed size.
    std::memcpy(&compressed, deflated.data() + deflated.find("PK\x01\x02") + 20, 4);
    struct Case {
        const char* what;
        std::string zip;
    } cases[] = {
        {"stored entry claiming 4 GiB", withRecordedSizes(stored, 0xFFFFFFF0u, 0xFFFFFFF0u)},
        {"stored entry claiming more than it holds", withRecordedSizes(stored, 10, 0x7FFFFFFF)},
        {"deflated entry beyond any deflate ratio", withRecordedSizes(deflated, compressed, 0xFFFFFFF0u)},
        {"deflated entry claiming less than it holds", withRecordedSizes(deflated, compressed, 100)},
        {"deflated entry claiming more than it holds", withRecordedSizes(deflated, compressed, 6000)},
    };
    // Each mutant's directory is sound, so it opens and lists "e". Only reading meets the false
    // sizes, and it must give nothing at all.
    for (const Case& c : cases) {
        ZipArchive archive;
        ASSERT_TRUE(archive.openMemory(reinterpret_cast<const uint8_t*>(c.zip.data()), c.zip.size()))
            << c.what;
        EXPECT_TRUE(archive.contains("e")) << c.what;
        EXPECT_FALSE(archive.readEntry("e")) << c.what;
    }
}

// Compression bombs whose records tell the truth are refused from the records, before any
// inflating (a 4000 MiB one used to be inflated whole, for tens of seconds); a large entry that
// shrinks as real files do still reads.
TEST_F(ZipArchiveTest, CompressionBombsAreRefusedBeforeInflating) {
    // Made with honest sizes and CRC, so only the claimed size against the compressed size can
    // reveal them.
    const struct {
        const char* what;
        uint32_t mebibytes;
    } bombs[] = {{"4000 MiB at 1000:1", 4000}, {"32 MiB at 1000:1", 32}};
    for (const auto& bomb : bombs) {
        ZipArchive archive;
        ASSERT_TRUE(archive.openFile(makeDeflateBomb(dir.path() + "bomb.zip", "plugin.js", bomb.mebibytes)))
            << bomb.what;
        // entryInfo still reports the true size, mebibytes << 20 (33554432 bytes for 32 MiB); the
        // refusal comes only at readEntry.
        EXPECT_EQ(archive.entryInfo("plugin.js").size, uint64_t{bomb.mebibytes} << 20) << bomb.what;
        EXPECT_FALSE(archive.readEntry("plugin.js")) << bomb.what;
    }
    // Up to 16 MiB the deflate ratio alone decides, so the same bomb that small reads.
    ZipArchive archive;
    // The same archive object is reused here and below; each open replaces its index.
    ASSERT_TRUE(archive.openFile(makeDeflateBomb(dir.path() + "small.zip", "plugin.js", 4)));
    auto small = archive.readEntry("plugin.js");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), 4u << 20);
    // The bomb inflates to spaces only, so any byte inside it, such as the one at 12345, is ' '.
    EXPECT_EQ(small->data()[12345], ' ');

    std::string text;
    // Builds at least 20 MiB of script lines whose numbers vary (i * 7919 % 10007). The text then
    // compresses at an ordinary ratio, which shows that an entry above 16 MiB is not refused for
    // its size alone.
    for (long long i = 0; text.size() < (20u << 20); ++i) {
        text += "var value" + std::to_string(i) + " = " + std::to_string(i * 7919 % 10007) + ";\n";
    }
    // Items are deflated by default, so this entry is compressed.
    ASSERT_TRUE(archive.openFile(makeZip(dir.path() + "large.zip", {{"game.js", text}})));
    auto large = archive.readEntry("game.js");
    ASSERT_TRUE(large) << "a 20 MiB script of ordinary text";
    EXPECT_EQ(large->size(), text.size());
}

}  // namespace
}  // namespace tavix
