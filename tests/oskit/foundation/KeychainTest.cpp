#include "oskit/app/AppPaths.h"
#include "oskit/foundation/Keychain.h"
#include "oskit/foundation/UserDefaults.h"
#include "tests/oskit/foundation/ScratchAppDataTest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace oskit {
namespace {

using KeychainTest = ScratchAppDataTest;

TEST_F(KeychainTest, ItemsAreAddedFoundUpdatedAndRemovedByServiceAndAccount) {
    Keychain keychain;
    const std::string secret("pass\0word\xFF", 10);
    EXPECT_EQ(keychain.add({"svc", "acct", "ck", secret}), Keychain::Success);
    EXPECT_EQ(keychain.add({"svc", "acct", "ck", "again"}), Keychain::DuplicateItem);
    EXPECT_EQ(keychain.add({"svc", "other", "ck", "second"}), Keychain::Success);
    EXPECT_EQ(keychain.find("svc", "acct"), secret);
    EXPECT_FALSE(keychain.find("svc", "missing"));

    // Another object (another process alike) reads the same file.
    EXPECT_EQ(Keychain().find("svc", "other"), "second");
    EXPECT_EQ(keychain.update("svc", "acct", "new"), Keychain::Success);
    EXPECT_EQ(Keychain().find("svc", "acct"), "new");
    EXPECT_EQ(keychain.update("svc", "none", "x"), Keychain::ItemNotFound);
    EXPECT_EQ(keychain.remove("svc", "acct"), Keychain::Success);
    EXPECT_EQ(keychain.remove("svc", "acct"), Keychain::ItemNotFound);
    EXPECT_FALSE(keychain.find("svc", "acct"));
    EXPECT_EQ(keychain.find("svc", "other"), "second");
}

TEST_F(KeychainTest, TheFileIsPrivateAndOutlivesAWipeOfTheDefaults) {
    Keychain keychain;
    ASSERT_EQ(keychain.add({"device", "device", "ck", "id-1"}), Keychain::Success);
    struct stat file {};
    ASSERT_EQ(::stat(keychain.path().c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    struct stat folder {};
    ASSERT_EQ(::stat(std::filesystem::path(keychain.path()).parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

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
    std::filesystem::create_directories(std::filesystem::path(keychain.path()).parent_path());
    std::ofstream(keychain.path()) << "{damaged";
    EXPECT_FALSE(keychain.find("a", "b"));
    EXPECT_EQ(keychain.add({"a", "b", "", "c"}), Keychain::Success);
    EXPECT_EQ(keychain.find("a", "b"), "c");
    std::ifstream aside(keychain.path() + ".unreadable");
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "{damaged");
}

}  // namespace
}  // namespace oskit
