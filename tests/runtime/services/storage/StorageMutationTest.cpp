// Damaged localStorage files read back: mutants of a real sqlite file (its header, pages and
// records) and of a real user-defaults file (its JSON, marked keys and Base64 values) open or not,
// and every read and write on them answers, as a value, a miss or a logged failure; never a crash,
// an over-read or a leak (the sanitizer build checks those).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "oskit/app/AppPaths.h"
#include "oskit/foundation/UserDefaults.h"
#include "runtime/services/storage/LocalStorage.h"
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

// Keys and values a JSON file cannot hold as they are (lone surrogates as WTF-8, bytes that are no
// UTF-8) beside plain ones.
const std::vector<std::pair<std::string, std::string>>& suiteItems() {
    static const std::vector<std::pair<std::string, std::string>> items = {
        {"best", "1200"},
        {"save", std::string("lz\xED\xA0\x80\0\xED\xBF\xBF", 9)},
        {"\xED\xB0\x80key", "\xFF\xFE"},
        {std::string("\0wtf8:", 6), "marked"},
        {"", std::string(3000, 'v')},
    };
    return items;
}

TEST(StorageMutation, DamagedUserDefaultsFilesAnswerEveryReadAndWrite) {
    testsupport::ScratchDirectory scratch("tavix-storage-mutation");
    oskit::AppPaths::setDataDirectory(scratch.path());
    const std::string path = oskit::UserDefaults::suitePath("game.example");
    {
        oskit::UserDefaults::forgetLoadedSuites();
        LocalStorage storage("game.example");
        for (const auto& [key, value] : suiteItems()) {
            storage.setItem(key, value);
        }
    }
    const std::vector<test::Seed> seeds = {{"suite.json", test::readBytes(path)}};
    test::checkMutants(seeds, {}, 300, [&](const Bytes& bytes) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        oskit::UserDefaults::forgetLoadedSuites();
        LocalStorage storage("game.example");
        storage.getItemKeyList();
        storage.storedUnits();
        std::string problem;
        for (const auto& [key, value] : suiteItems()) {
            bool missing = false;
            // The undamaged file gives back every item byte for byte.
            if (storage.getItem(key, missing) != value && bytes == seeds[0].bytes) {
                problem = "an item of the undamaged file read back changed";
            }
        }
        storage.setItem("best", "1300");
        storage.removeItem(suiteItems()[1].first);
        storage.getItemKeyList();
        return problem;
    });
    oskit::UserDefaults::forgetLoadedSuites();
    oskit::AppPaths::reset();
}

}  // namespace
}  // namespace tavix
