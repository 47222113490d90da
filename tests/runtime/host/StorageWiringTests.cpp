#include <gtest/gtest.h>

#include "runtime/services/storage/IndexedDB.h"
#include "runtime/services/storage/WebStorage.h"
#include "tests/runtime/host/HostTestSupport.h"

namespace tavix::hosttest {
namespace {

// Stores a value of each kind and opens a database.
constexpr const char* kStoringGame = R"(
tavix_native.localStorageSetItem('best', '42');
tavix_native.sessionStorageSetItem('visit', '1');
var opened = '';
tavix_native.indexedDB.open('saves', 1, { onSuccess: function (db) { opened = 'yes'; } });
tavix_native.onTick = function () { return true; };
)";

TEST(StorageWiring, ReloadKeepsStoredValuesAndStopClosesTheStores) {
    HostFixture host(kStoringGame);
    host.startGame();
    EXPECT_NE(WebStorage::backend(), nullptr);
    host.ticks(2);
    EXPECT_EQ(host.evalText("opened"), "yes");
    EXPECT_EQ(IndexedDB::openConnectionCount(), 1u);
    EXPECT_EQ(host.evalText("typeof tavix_native.indexedDB.open"), "function");
    EXPECT_EQ(host.evalText("Object.keys(tavix_native.fs).length"), "22");

    // The reload stops the context (closing the database) and starts the game again, which opens
    // it once more.
    host.player()->reload();
    host.ticks(2);
    EXPECT_EQ(IndexedDB::openConnectionCount(), 1u);
    EXPECT_EQ(host.evalText("tavix_native.localStorageGetItem('best')"), "42");
    EXPECT_EQ(host.evalText("tavix_native.sessionStorageGetItem('visit')"), "1");

    host.player()->stop(false);
    EXPECT_EQ(WebStorage::backend(), nullptr);
    EXPECT_EQ(IndexedDB::openConnectionCount(), 0u);
}

}  // namespace
}  // namespace tavix::hosttest
