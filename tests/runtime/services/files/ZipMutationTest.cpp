// Damaged game packages: mutants of real zip files (stored and deflated entries, folders, long names)
// must open or not, and give each entry whole at its recorded size or not at all; never a crash, an
// over-read or a leak (the sanitizer build checks those).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/services/files/ZipArchive.h"
#include "tests/runtime/services/files/ZipMaker.h"
#include "tests/support/Mutations.h"

namespace tavix {
namespace {

using test::Bytes;

// Empty when every entry reads whole or is refused, else what went wrong.
std::string checkArchive(const Bytes& bytes) {
    ZipArchive archive;
    if (!archive.openMemory(bytes.data(), bytes.size())) {
        return archive.entryCount() == 0 ? "" : "entries listed for an archive that did not open";
    }
    for (const std::string& name : archive.entryNames()) {
        const ZipEntryStat stat = archive.entryInfo(name);
        const std::optional<ByteBuffer> entry = archive.readEntry(name);
        if (!entry) {
            continue;
        }
        if (entry->size() != stat.size) {
            return name + " read " + std::to_string(entry->size()) + " bytes, recorded " +
                   std::to_string(stat.size);
        }
        if (entry->data()[entry->size()] != 0) {
            return name + " has no NUL after it";
        }
    }
    return {};
}

TEST(ZipMutation, DamagedPackagesGiveWholeEntriesOrNone) {
    testing::TempDir dir;
    std::string script;
    for (int i = 0; i < 200; ++i) {
        script += "var v" + std::to_string(i) + " = " + std::to_string(i * 31 % 97) + ";\n";
    }
    std::vector<test::Seed> seeds;
    auto add = [&](const std::string& name, const std::vector<testing::ZipItem>& items) {
        seeds.push_back(
            {name, test::bytesOf(testing::readWhole(testing::makeZip(dir.path() + name, items)))});
    };
    add("deflated.zip",
        {{"game.js", script, true}, {"res/", "", false}, {"res/a.json", "{\"a\":[1,2,3]}", true}});
    add("stored.zip", {{"index.html", "<html><body>hi</body></html>", false}, {"empty", "", false}});
    add("mixed.zip", {{std::string(300, 'n') + ".js", script.substr(0, 900), true},
                      {"b.bin", std::string("\x00\x01\x02\xff", 4), false},
                      {"b.bin", "second of the same name", true}});

    for (const test::Seed& seed : seeds) {
        ZipArchive whole;
        ASSERT_TRUE(whole.openMemory(seed.bytes.data(), seed.bytes.size())) << seed.name;
    }
    test::checkMutants(seeds, {}, 400, checkArchive);
}

}  // namespace
}  // namespace tavix
