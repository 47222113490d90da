/*
 * Checks the session store behind ShareVale. Values written through it must survive a simulated
 * relaunch. Passwords, sids, tokens and the accounts list must go to the keychain and never into
 * the user-defaults file, and such values found in the defaults are moved out. The device id must
 * live in the keychain, and configuration comes from bundle plists. Each SessionStore test writes
 * through the singleton, calls relaunch, and reads through a fresh instance, so anything it reads
 * must have come from disk. The file also checks that DVKeyChain archives objects and that
 * DeveicePlatform maps machine names.
 */
#include "oskit/foundation/Keychain.h"
#include "oskit/foundation/PropertyList.h"
#include "platform_sdk/core/DVKeyChain.h"
#include "platform_sdk/core/DeveicePlatform.h"
#include "platform_sdk/core/URLEncode.h"
#include "tests/platform_sdk/core/PlatformTestFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using oskit::Value;

// Fixture with helpers to write bundle plists, read the raw defaults file, and simulate a new
// launch.
class SessionStore : public PlatformTest {
protected:
    // Writes an XML property list under the scratch "bundle/" directory, which is where the
    // configuration test expects DV.plist and Info.plist to be found.
    void writePlist(const std::string& relative, const Value& dictionary) {
        scratch.write("bundle/" + relative, *oskit::propertyListBytes(dictionary, oskit::PropertyListFormat::Xml));
    }
    // Reads the standard suite file as plain text, so the checks below find a key or value
    // wherever it is stored. If the file does not exist the stream is empty and the result is "".
    std::string defaultsFileText() {
        std::ifstream file(oskit::UserDefaults::suitePath(oskit::UserDefaults::standardSuiteName()));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // A new launch: what the process held in memory is gone, the files stay.
    void relaunch() {
        // Drops the singleton and the defaults already loaded into memory, so the next
        // sharedInstance has to read everything back from files and the keychain.
        ShareVale::distroyInstance();
        oskit::UserDefaults::forgetLoadedSuites();
    }
};

TEST_F(SessionStore, SessionValuesOutliveTheProcessAndSecretsStayOutOfTheDefaults) {
    auto store = ShareVale::sharedInstance();
    // A fresh store starts at login style 0 with auto-login not disabled.
    EXPECT_EQ(store->loginStyle(), 0u);
    EXPECT_FALSE(store->isNotAutoLogin());
    store->setLoginStyle(1);
    store->setUserName("player1");
    store->setPassWord("hunter22");
    store->setSid("sid-123456");
    store->setLoginToken("token-abcdef");
    store->setAccounts(Value::array({Value::array({"player1", "hunter22"})}));
    store->setNoticeId(7);
    store->setIsNotAutoLogin(true);
    store->setSuGiftCount(3);
    // Set directly as a field rather than through a setter, so it exists only in memory and must
    // be absent after the relaunch.
    store->iosWapBoxUrl = "https://box";

    relaunch();
    store = ShareVale::sharedInstance();
    EXPECT_EQ(store->loginStyle(), 1u);
    EXPECT_EQ(store->userName().string(), "player1");
    EXPECT_EQ(store->passWord().string(), "hunter22");
    EXPECT_EQ(store->sid().string(), "sid-123456");
    EXPECT_EQ(store->loginToken().string(), "token-abcdef");
    EXPECT_EQ(store->accounts().at(0).at(1).string(), "hunter22");
    // Only the type is checked: 7 must come back as an integer after the round trip through
    // storage.
    EXPECT_TRUE(store->noticeId().isInteger());
    EXPECT_TRUE(store->isNotAutoLogin());
    EXPECT_EQ(store->suGiftCount(), 3);
    EXPECT_TRUE(store->iosWapBoxUrl.isAbsent());

    // The user name is expected in the defaults file. The secrets, and even the key names they
    // were once stored under, must not appear anywhere in it.
    const std::string defaults = defaultsFileText();
    EXPECT_NE(defaults.find("player1"), std::string::npos);
    for (const char* secret : {"hunter22", "sid-123456", "token-abcdef", "DV_pwd", "DV_sid", "DV_loginToken", "DV_accounts"}) {
        EXPECT_EQ(defaults.find(secret), std::string::npos) << secret;
    }
    // The secrets are in the private keychain file.
    EXPECT_TRUE(oskit::Keychain().find("com.dolvexsdk.app.session.DV_pwd", "com.dolvexsdk.app.session.DV_pwd"));

    // Setting an absent Value clears the stored password instead of storing an empty one.
    store->setPassWord(Value());
    EXPECT_TRUE(store->passWord().isAbsent());
}

// Simulates an earlier layout where secrets sat in the defaults; the first store built after
// relaunch must move them to the keychain.
TEST_F(SessionStore, AStoreOfAnEarlierVersionIsMovedOutOfTheDefaults) {
    {
        // The block scope ends this raw handle before relaunch, so it holds no suite state when
        // the store loads.
        oskit::UserDefaults old(oskit::UserDefaults::standardSuiteName());
        old.setObject("DV_pwd", "oldpass");
        old.setObject("DV_loginToken", "oldtoken");
        old.setObject("DV_accounts", Value::array({Value::array({"a", "p1"}), Value::array({"b", "p2"})}));
        old.setObject("DV_username", "a");
        // Every later check depends on this file being on disk, so the test stops if the write
        // fails.
        ASSERT_TRUE(old.synchronize());
    }
    relaunch();
    auto store = ShareVale::sharedInstance();
    const std::string defaults = defaultsFileText();
    EXPECT_EQ(defaults.find("oldpass"), std::string::npos);
    // "p2" occurs only in the second account pair, so its absence shows the whole accounts array
    // left the file, not just its first entry.
    EXPECT_EQ(defaults.find("p2"), std::string::npos);
    // The user name is not a secret, so it stays in the defaults.
    EXPECT_NE(defaults.find("DV_username"), std::string::npos);
    EXPECT_EQ(store->passWord().string(), "oldpass");
    EXPECT_EQ(store->loginToken().string(), "oldtoken");
    EXPECT_EQ(store->accounts().count(), 2u);
    EXPECT_EQ(store->accounts().at(1).at(0).string(), "b");

    // A value written later by an old copy of the app is moved on the next read and never wins
    // over a newer one in the keychain.
    oskit::UserDefaults stale(oskit::UserDefaults::standardSuiteName());
    // Written after the migration, as an old build might do.
    stale.setObject("DV_pwd", "stale");
    stale.synchronize();
    // The keychain value still wins over the stale one.
    EXPECT_EQ(store->passWord().string(), "oldpass");
    // The read removed the stale key, and this handle no longer sees it.
    EXPECT_FALSE(stale.hasObjectForKey("DV_pwd"));
}

TEST_F(SessionStore, TheDeviceIdIsKeptInTheKeychainAndSurvivesAWipeOfTheDefaults) {
    // 36 characters is the hyphenated UUID text form: 32 hex digits plus 4 hyphens.
    const std::string first = URLEncode::createUUID();
    EXPECT_EQ(first.size(), 36u);
    // A second call returns the stored id rather than generating a new one.
    EXPECT_EQ(URLEncode::createUUID(), first);
    // With tracking off (as here) the advertising id is the keychain id, the same after a relaunch.
    EXPECT_EQ(ShareVale::sharedInstance()->idfaStr().string(), first);

    // Wiping the library directory removes the defaults file, which is why login style reads 0
    // again below, but the keychain id survives.
    std::filesystem::remove_all(oskit::AppPaths::libraryDirectory());
    relaunch();
    EXPECT_EQ(ShareVale::sharedInstance()->idfaStr().string(), first);
    EXPECT_EQ(ShareVale::sharedInstance()->loginStyle(), 0u);

    // Once the keychain entry under kDeviceIdKey is deleted, createUUID produces a different id.
    DVKeyChain::deleteKeyData(URLEncode::kDeviceIdKey);
    EXPECT_NE(URLEncode::createUUID(), first);

    // With tracking enabled and an identifier set, idfaStr returns that identifier after the next
    // launch instead of the keychain id.
    oskit::DeviceFacts facts = oskit::DeviceFacts::current();
    facts.advertisingTrackingEnabled = true;
    facts.advertisingIdentifier = "AD-ID";
    oskit::DeviceFacts::setCurrent(facts);
    relaunch();
    EXPECT_EQ(ShareVale::sharedInstance()->idfaStr().string(), "AD-ID");
}

TEST_F(SessionStore, ConfigurationComesFromDvPlistAndTheChannelIdFromItsThreePlaces) {
    auto store = ShareVale::sharedInstance();
    // With no DV.plist present, the app key and channel are absent, while the phone type is the
    // fixed "3".
    EXPECT_TRUE(store->appKey().isAbsent());
    EXPECT_TRUE(store->chanelid().isAbsent());
    EXPECT_EQ(store->phoneType().string(), "3");

    // Missing values are looked up again, so a file that appears later is read.
    writePlist("DV.plist", Value::dictionary({{"DOLVEX_APPKEY", "key1"}, {"DOLVEX_GAMEID", "42"},
                                             {"DOLVEX_APPID", "app"}, {"DOLVEX_AGENT", " ag 77\n"}}));
    // The plist is written after the store already exists, and is still read because absent values
    // are looked up again on each call.
    EXPECT_EQ(store->appKey().string(), "key1");
    EXPECT_EQ(store->gameID().string(), "42");
    // " ag 77\n" becomes "ag77": every whitespace character is removed, not only those at the
    // ends.
    EXPECT_EQ(store->chanelid().string(), "ag77");

    relaunch();
    // DV.plist still exists with agent "ag77", so the "channel" entry in Info.plist takes
    // precedence over it.
    writePlist("Info.plist", Value::dictionary({{"CFBundleIdentifier", "com.example.app"}, {"channel", "555"}}));
    EXPECT_EQ(ShareVale::sharedInstance()->chanelid().string(), "555");

    relaunch();
    // A file named 1001 under DVAppInfo/Channel overrides both plists, which are still on disk.
    scratch.write("bundle/DVAppInfo/Channel/1001", "");
    EXPECT_EQ(ShareVale::sharedInstance()->chanelid().string(), "1001");
}

TEST_F(SessionStore, KeychainObjectsAreArchivedAndAnUnreadableOneIsLogged) {
    // An archived dictionary comes back with its values intact.
    DVKeyChain::save("k", Value::dictionary({{"a", 1}}));
    EXPECT_EQ(DVKeyChain::load("k")["a"].intValue(), 1);
    // Saving again under the same key replaces the old item.
    DVKeyChain::save("k", "replaced");
    EXPECT_EQ(DVKeyChain::load("k").string(), "replaced");
    // The query built for a key uses that key as its "svce" attribute.
    EXPECT_EQ(DVKeyChain::getKeychainQuery("k")["svce"].string(), "k");

    // Adds a raw item whose data is not an archive. Loading it yields absent and logs a message
    // that names the key.
    oskit::Keychain().add({"bad", "bad", "ck", "not an archive"});
    EXPECT_TRUE(DVKeyChain::load("bad").isAbsent());
    EXPECT_TRUE(logged("Unarchive of bad failed: "));
    DVKeyChain::deleteKeyData("k");
    EXPECT_TRUE(DVKeyChain::load("k").isAbsent());
}

// Known identifiers map to display names, both simulator architectures map to "Simulator", and
// unknown identifiers are returned unchanged.
TEST(DeveicePlatform, MachineIdentifiersMapToNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"iPhone3,1", "iPhone 4"},  {"iPhone4,1", "iPhone 4S"},     {"iPhone5,2", "iPhone 5"},
        {"iPhone5,4", "iPhone 5C"}, {"iPhone6,2", "iPhone 5S"},     {"iPhone7,1", "iPhone 6 Plus"},
        {"iPhone7,2", "iPhone 6"},  {"x86_64", "Simulator"},        {"i386", "Simulator"},
        {"iPhone4,2", "iPhone4,2"}, {"aarch64", "aarch64"},
    };
    for (const auto& [machine, name] : cases) {
        EXPECT_EQ(DeveicePlatform::platformForMachine(machine), name) << machine;
    }
}

}  // namespace
