#include <gtest/gtest.h>

#include "oskit/foundation/UserDefaults.h"
#include "runtime/services/storage/IndexedDB.h"
#include "runtime/services/storage/WebStorage.h"
#include "tests/runtime/host/HostTestSupport.h"

#include <chrono>
#include <thread>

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

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// localStorage commits its changes on the loop's clock a second after the first, and at once when
// the app pauses (it may be ended while in the background); reads see them before.
TEST(StorageWiring, ChangesReachTheDiskOnTheLoopsClockAndAtPause) {
    HostFixture host("tavix_native.onTick = function () { return true; };");
    host.startGame();
    host.ticks(2);
    const std::string suite = oskit::UserDefaults::suitePath(WebStorage::currentIdentification());

    host.evalText("tavix_native.localStorageSetItem('best', '42')");
    EXPECT_EQ(host.evalText("tavix_native.localStorageGetItem('best')"), "42");
    EXPECT_EQ(fileText(suite).find("\"best\""), std::string::npos);
    host.ticks(30);
    EXPECT_TRUE(WebStorage::hasPendingChanges());
    host.ticks(40);
    // The timer handed the batch to the writer thread; the deadline only guards a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (WebStorage::hasPendingChanges() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(WebStorage::hasPendingChanges());
    EXPECT_NE(fileText(suite).find("\"best\":\"42\""), std::string::npos);

    host.evalText("tavix_native.localStorageSetItem('best', '43')");
    host.player()->pause();
    EXPECT_FALSE(WebStorage::hasPendingChanges());
    EXPECT_NE(fileText(suite).find("\"best\":\"43\""), std::string::npos);
    host.player()->resume();
}

}  // namespace
}  // namespace tavix::hosttest
