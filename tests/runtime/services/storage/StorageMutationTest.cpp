// Damaged localStorage database files read back: mutants of a real sqlite file (its header, pages
// and records) open or not, and every read and write on them answers, as a value, a miss or a
// logged failure; never a crash, an over-read or a leak (the sanitizer build checks those).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "runtime/services/storage/SqliteStorage.h"
#include "tests/support/Mutations.h"
#include "tests/support/ScratchDirectory.h"

namespace tavix {
namespace {

using test::Bytes;

const std::vector<std::string>& keys() {
    static const std::vector<std::string> list = {"best", "settings", "name", std::string(300, 'k'), ""};
    return list;
}

// A database with a few small items and one spilling onto overflow pages.
Bytes seedDatabase(const std::string& path) {
    {
        SqliteStorage storage(path);
        storage.setItem("best", "1200");
        storage.setItem("settings", R"({"music":true,"volume":0.8})");
        storage.setItem("name", "星星 catcher");
        storage.setItem(std::string(300, 'k'), std::string(6000, 'v'));
        storage.setItem("", "empty key");
    }
    return test::readBytes(path);
}

std::string useDatabase(const std::string& path, const Bytes& bytes) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    SqliteStorage storage(path);
    storage.getItemKeyList();
    storage.storedUnits();
    for (const std::string& key : keys()) {
        bool missing = false;
        storage.getItem(key, missing);
    }
    storage.setItem("best", "1300");
    storage.removeItem("name");
    storage.getItemKeyList();
    return {};
}

TEST(StorageMutation, DamagedDatabaseFilesAnswerEveryReadAndWrite) {
    testsupport::ScratchDirectory scratch("tavix-storage-mutation");
    const std::string path = scratch.path() + "/local.db";
    const std::vector<test::Seed> seeds = {{"local.db", seedDatabase(scratch.path() + "/seed.db")}};
    test::checkMutants(seeds, {}, 200, [&](const Bytes& bytes) { return useDatabase(path, bytes); });
}

}  // namespace
}  // namespace tavix
