/*
 * Tests the keychain's item store, first in its private file and then, where the daemons are
 * installed, in a Secret Service on a private session bus. One helper holds the shared contract
 * (add, find, update and remove by service and account, with duplicate and not-found results) and
 * runs against both stores. Each test runs with the app data folder in a scratch directory set up
 * by the fixture. Tests that move the keychain onto the service switch it back to the file before
 * they end, because that choice is made through static calls.
 */
#include "oskit/app/AppPaths.h"
#include "oskit/foundation/Keychain.h"
#include "oskit/foundation/UserDefaults.h"
#include "tests/oskit/foundation/PrivateSecretService.h"
#include "tests/oskit/foundation/ScratchAppDataTest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace oskit {
namespace {

using KeychainTest = ScratchAppDataTest;

// The same calls give the same answers from either store.
void expectItemsByServiceAndAccount(Keychain& keychain) {
    // The explicit length keeps the embedded NUL and the trailing 0xFF byte, so the store must
    // keep values as bytes rather than as C strings.
    const std::string secret("pass\0word\xFF", 10);
    EXPECT_EQ(keychain.add({"svc", "acct", "ck", secret}), Keychain::Success);
    // A second add for the same service and account is refused and leaves the first value in
    // place, as the find below shows.
    EXPECT_EQ(keychain.add({"svc", "acct", "ck", "again"}), Keychain::DuplicateItem);
    // Same service with another account makes a separate item.
    EXPECT_EQ(keychain.add({"svc", "other", "ck", "second"}), Keychain::Success);
    EXPECT_EQ(keychain.find("svc", "acct"), secret);
    EXPECT_FALSE(keychain.find("svc", "missing"));

    // Another object (another process alike) sees the same items.
    EXPECT_EQ(Keychain(keychain.path()).find("svc", "other"), "second");
    // The update is checked through a new object, so it must reach storage rather than stay only
    // in this object.
    EXPECT_EQ(keychain.update("svc", "acct", "new"), Keychain::Success);
    EXPECT_EQ(Keychain(keychain.path()).find("svc", "acct"), "new");
    // An update never creates a missing item.
    EXPECT_EQ(keychain.update("svc", "none", "x"), Keychain::ItemNotFound);
    EXPECT_EQ(keychain.remove("svc", "acct"), Keychain::Success);
    // A second remove of the same item reports it gone.
    EXPECT_EQ(keychain.remove("svc", "acct"), Keychain::ItemNotFound);
    EXPECT_FALSE(keychain.find("svc", "acct"));
    // Removing one account leaves its neighbour under the same service.
    EXPECT_EQ(keychain.find("svc", "other"), "second");
}

TEST_F(KeychainTest, ItemsAreAddedFoundUpdatedAndRemovedByServiceAndAccount) {
    Keychain keychain;
    expectItemsByServiceAndAccount(keychain);
}

TEST_F(KeychainTest, TheFileIsPrivateAndOutlivesAWipeOfTheDefaults) {
    Keychain keychain;
    ASSERT_EQ(keychain.add({"device", "device", "ck", "id-1"}), Keychain::Success);
    struct stat file {};
    ASSERT_EQ(::stat(keychain.path().c_str(), &file), 0);
    // Only the owner may read or write the file, and only the owner may enter its folder.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    struct stat folder {};
    ASSERT_EQ(::stat(std::filesystem::path(keychain.path()).parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    // The defaults are written to disk, then the library folder is deleted and the loaded suites
    // are forgotten so the next read goes to disk. The missing key proves the wipe happened, and
    // the keychain item must survive it.
    UserDefaults defaults(UserDefaults::standardSuiteName());
    defaults.setString("k", "v");
    ASSERT_TRUE(defaults.synchronize());
    std::filesystem::remove_all(AppPaths::libraryDirectory());
    UserDefaults::forgetLoadedSuites();
    EXPECT_FALSE(UserDefaults(UserDefaults::standardSuiteName()).hasObjectForKey("k"));
    EXPECT_EQ(Keychain().find("device", "device"), "id-1");
}

TEST_F(KeychainTest, AnUnreadableFileIsSetAsideNotOverwritten) {
    Keychain keychain;
    // Non-JSON text is put where the keychain keeps its file.
    std::filesystem::create_directories(std::filesystem::path(keychain.path()).parent_path());
    std::ofstream(keychain.path()) << "{damaged";
    // A file that cannot be parsed reads as holding no items.
    EXPECT_FALSE(keychain.find("a", "b"));
    EXPECT_EQ(keychain.add({"a", "b", "", "c"}), Keychain::Success);
    EXPECT_EQ(keychain.find("a", "b"), "c");
    // The damaged bytes are kept beside the file under the .unreadable suffix, while the new file
    // holds the added item.
    std::ifstream aside(keychain.path() + ".unreadable");
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "{damaged");
}

// Reads a whole file into a string; a file that does not exist gives an empty string.
std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Sets an environment variable for one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        // The old value is saved only when the variable was set, so the destructor can tell unset
        // from empty and restore either.
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        // A null value unsets the variable for the scope.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    // The name is not copied, so the caller's string must outlive this object.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST_F(KeychainTest, WithoutASecretServiceOnTheBusItemsStayInThePrivateFile) {
    // The cases are no variable, an empty one, a socket path that does not exist and a malformed
    // address; each must leave the keychain on the file.
    const char* buses[] = {nullptr, "", "unix:path=/nonexistent/tavix-bus", "not an address"};
    for (const char* bus : buses) {
        ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", bus);
        EXPECT_FALSE(Keychain::useSecretServiceIfRunning()) << (bus ? bus : "no bus");
        EXPECT_FALSE(Keychain::usesSecretService());
    }
    Keychain keychain;
    ASSERT_EQ(keychain.add({"svc", "acct", "ck", "secret"}), Keychain::Success);
    // The account name appears quoted in the file text, so the item was written there.
    EXPECT_NE(fileText(keychain.path()).find("\"acct\""), std::string::npos);
}

// One service for the whole process: libsecret keeps the session bus connection it made first
// for the life of the process, and a service on another bus would never be reached.
PrivateSecretService& secretService() {
    static PrivateSecretService service;
    return service;
}

TEST_F(KeychainTest, WithASecretServiceItemsLiveThereAndLeaveTheFile) {
    const PrivateSecretService& service = secretService();
    if (!service.started()) {
        GTEST_SKIP() << "no dbus-daemon or gnome-keyring-daemon here";
    }
    ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", service.address().c_str());
    // Its destructor runs however the test ends, even after a failed ASSERT, so later tests get
    // the file again. It is declared after bus, so it runs before the bus variable is restored.
    struct FileAgainAtTheEnd {
        ~FileAgainAtTheEnd() { Keychain::useFileOnly(); }
    } fileAgain;
    // Retries for up to ten seconds, because the keyring daemon may not be serving on the bus yet.
    ASSERT_TRUE(PrivateSecretService::waitFor([] { return Keychain::useSecretServiceIfRunning(); }));
    {
        // The choice of a file is honoured even with a service running.
        ScopedVariable choice("TAVIX_KEYCHAIN", "file");
        EXPECT_FALSE(Keychain::useSecretServiceIfRunning());
    }
    // The call above left the keychain on the file, so this item is stored in the file, as one
    // from an earlier run would be.
    Keychain keychain;
    ASSERT_EQ(keychain.add({"old", "old", "ck", "from an earlier run"}), Keychain::Success);
    ASSERT_TRUE(Keychain::useSecretServiceIfRunning());

    // The file's item moves to the service when it is first read.
    EXPECT_EQ(keychain.find("old", "old"), "from an earlier run");
    // After the first find the item is gone from the file; the second find below gets it from the
    // service.
    EXPECT_EQ(fileText(keychain.path()).find("\"old\""), std::string::npos);
    EXPECT_EQ(keychain.find("old", "old"), "from an earlier run");

    expectItemsByServiceAndAccount(keychain);
    // Every item of the shared helper went to the service.
    EXPECT_EQ(fileText(keychain.path()).find("svc"), std::string::npos) << "no item is in the file";
    // Another data folder is another keychain.
    EXPECT_FALSE(Keychain(scratch / "other/keychain.json").find("svc", "other"));
}

}  // namespace
}  // namespace oskit
