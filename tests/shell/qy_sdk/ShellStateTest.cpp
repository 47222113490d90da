/*
 * Checks the shell's persistent state: values in the standard user defaults, the login token held
 * in the keychain, the device UUID kept in the keychain across reinstallation, and the vendor id
 * in the defaults. It also covers role records parsed from report JSON, the bundle readers and the
 * operator settings. The fixture's relaunch drops the loaded defaults and the cached UUID, so
 * reads after it come from the files again. reinstall also deletes every data folder except the
 * keychain's. An inotify watcher counts atomic renames to prove that a save of several keys writes
 * the defaults file once.
 */
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "oskit/foundation/Keychain.h"
#include "oskit/foundation/KeyedArchive.h"
#include "oskit/foundation/ValueJson.h"
#include "shell/qy_sdk/GameServiceOperator.h"
#include "shell/qy_sdk/MirvoSDKPDKeyChain.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYAppInfoHelper.h"
#include "shell/qy_sdk/SPJson.h"
#include "shell/qy_sdk/ZSUserData.h"
#include "tests/shell/qy_sdk/QySdkTestFixture.h"

namespace {

using oskit::Value;

class ShellState : public QySdkTest {
protected:
    // Reads the defaults file as raw text, so a test can prove a secret never reached the disk,
    // whatever the store's own reads return.
    std::string defaultsFileText() {
        std::ifstream in(oskit::UserDefaults::suitePath(oskit::UserDefaults::standardSuiteName()));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A reinstallation: everything of the application goes but the keychain.
    void reinstall() {
        // Only the top level of the data folder is walked, and "Keychains" is the one entry kept,
        // so the keychain item outlives the simulated reinstall.
        const std::filesystem::path data = scratch / "data";
        for (const auto& entry : std::filesystem::directory_iterator(data)) {
            if (entry.path().filename() != "Keychains") {
                std::filesystem::remove_all(entry.path());
            }
        }
        // The in-memory defaults and the cached UUID must go too; otherwise reads would still see
        // the contents of the deleted files.
        relaunch();
    }
};

TEST_F(ShellState, StoredValuesKeepTheirKindAndOutliveTheProcess) {
    PreservationData::saveNSStringValueWith("s1", PreservationData::kServerId);
    // 42 is stored as a number, and the checks below expect it back as an integer, not as text.
    PreservationData::saveNSStringValueWith(42, PreservationData::kRoleLevel);
    PreservationData::saveNSStringValueWith("无服务", PreservationData::kNetMode);
    relaunch();
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kServerId), Value("s1"));
    EXPECT_TRUE(PreservationData::loadNSStringValueWithKey(PreservationData::kRoleLevel).isInteger());
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kRoleLevel).intValue(), 42);
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kNetMode), Value("无服务"));

    // No value removes the key, for good.
    PreservationData::saveNSStringValueWith({}, PreservationData::kServerId);
    // Saving an empty Value and removing the key have the same lasting effect, checked after a
    // relaunch.
    PreservationData::removeNSStringValueWithKey(PreservationData::kRoleLevel);
    relaunch();
    EXPECT_TRUE(PreservationData::loadNSStringValueWithKey(PreservationData::kServerId).isAbsent());
    EXPECT_TRUE(PreservationData::loadNSStringValueWithKey(PreservationData::kRoleLevel).isAbsent());
    // A key never written reads as absent, not as an empty text.
    EXPECT_TRUE(PreservationData::loadNSStringValueWithKey("never-set").isAbsent());
}

// Counts the files renamed into a folder, as an atomic write puts its file in place.
class RenamesInto {
public:
    // The descriptor is non-blocking, so of() stops once the queue is empty instead of waiting.
    // Only IN_MOVED_TO is watched, which is what a rename into the folder produces.
    explicit RenamesInto(const std::string& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(m_fd, 0);
        EXPECT_GE(inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO), 0) << folder;
    }
    ~RenamesInto() { ::close(m_fd); }
    // The renames onto `name` since the last call (the events are queued by the rename itself).
    int of(const std::string& name) {
        int count = 0;
        // The buffer is aligned for the inotify_event casts below, since one read may return
        // several events.
        alignas(inotify_event) char buffer[4096];
        // The loop ends when read returns 0 or -1; for this non-blocking descriptor, -1 includes
        // an empty queue.
        for (ssize_t length; (length = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events with len 0 carry no name and are not counted. Otherwise the NUL-padded
                // name is compared with the wanted file name.
                count += event->len > 0 && name == event->name ? 1 : 0;
                // Events vary in length: each is the fixed header plus len bytes of name, so the
                // next event starts that far on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }

private:
    int m_fd;
};

TEST_F(ShellState, StoringSeveralValuesWritesTheDefaultsOnce) {
    const std::filesystem::path file =
        oskit::UserDefaults::suitePath(oskit::UserDefaults::standardSuiteName());
    // This value is stored before the watch starts, so only the save below is counted, and
    // kPartyName has something for the absent Value to remove.
    PreservationData::saveNSStringValueWith("old", PreservationData::kPartyName);
    RenamesInto renames(file.parent_path());

    // The process's own store, as a role report and a login use it.
    GameServiceOperator::process().save({{PreservationData::kServerId, "s1"},
                                         {PreservationData::kRoleId, 9},
                                         {PreservationData::kRoleName, "Old  Wang"},
                                         {PreservationData::kPartyName, Value()},
                                         {PreservationData::kToken, "secret-token-2"},
                                         {PreservationData::kUid, "901"}});
    // Six keys, including one removal and the keychain-bound token, give exactly one rename of the
    // defaults file: the save is one atomic write, not one per key.
    EXPECT_EQ(renames.of(file.filename()), 1);
    relaunch();
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kServerId), Value("s1"));
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kRoleId), Value(9));
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kRoleName), Value("Old  Wang"));
    // The absent Value in the save removed the earlier "old".
    EXPECT_TRUE(PreservationData::loadNSStringValueWithKey(PreservationData::kPartyName).isAbsent());
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kToken), Value("secret-token-2"));
    // The token went to the keychain even through the multi-key save.
    EXPECT_EQ(defaultsFileText().find("secret-token-2"), std::string::npos);
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kUid), Value("901"));
    // Nothing of the write is left beside the file.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        // Every entry in the folder must be the defaults file itself, so no temporary file from
        // the atomic write remains.
        EXPECT_EQ(entry.path().string(), file.string());
    }
}

TEST_F(ShellState, TheLoginTokenLivesInTheKeychainNotInTheDefaults) {
    PreservationData::saveNSStringValueWith("secret-token-1", PreservationData::kToken);
    PreservationData::saveNSStringValueWith("900", PreservationData::kUid);
    relaunch();
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kToken), Value("secret-token-1"));
    // The uid "900" is in the same text while the token is not, which shows the search reads the
    // right file.
    EXPECT_EQ(defaultsFileText().find("secret-token-1"), std::string::npos);
    EXPECT_NE(defaultsFileText().find("900"), std::string::npos);

    // No value removes it; the next request then sends the empty text.
    PreservationData::saveNSStringValueWith({}, PreservationData::kToken);
    EXPECT_TRUE(PreservationData::loadNSStringValueWithKey(PreservationData::kToken).isAbsent());
    // With the token removed, the public parameters still carry "token", as an empty text.
    EXPECT_EQ(SDKCategory::getPublicParameters()["token"], Value(""));
}

TEST_F(ShellState, ATokenAnEarlierVersionLeftInTheDefaultsMovesToTheKeychain) {
    {
        // Writes the token straight into the defaults, bypassing PreservationData, as an older
        // store would have.
        oskit::UserDefaults old(oskit::UserDefaults::standardSuiteName());
        old.setObject(PreservationData::kToken, "old-token");
        old.synchronize();
    }
    relaunch();
    // After the relaunch the load still finds the token, and the next check shows the defaults
    // file no longer holds it.
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kToken), Value("old-token"));
    EXPECT_EQ(defaultsFileText().find("old-token"), std::string::npos);

    // A stale copy in the defaults never overwrites a newer keychain value.
    PreservationData::saveNSStringValueWith("new-token", PreservationData::kToken);
    {
        // A copy is written behind the store's back after the token was saved; the load below must
        // still return the keychain's value, not this copy.
        oskit::UserDefaults stale(oskit::UserDefaults::standardSuiteName());
        stale.setObject(PreservationData::kToken, "stale");
        stale.synchronize();
    }
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kToken), Value("new-token"));
}

TEST_F(ShellState, TheDeviceUuidIsKeptInTheKeychainAcrossLaunchesAndReinstallation) {
    const Value first = SDKCategory::getPublicParameters()["uuid"];
    // The UUID is 36 characters in 8-4-4-4-12 groups of upper-case hex.
    ASSERT_EQ(first.string().size(), 36u);
    EXPECT_TRUE(std::regex_match(first.string(), std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")));
    // Kept only to check after the reinstall that a vendor id was produced.
    const std::string vendorId = SDKCategory::getPublicParameters()["imei"].string();
    relaunch();
    EXPECT_EQ(SDKCategory::getPublicParameters()["uuid"], first);
    // logged searches the log lines the fixture collects.
    EXPECT_FALSE(logged(first.string())) << "the device id stays out of the log";

    // The item: service and account are the bundle id + "01", its value an archive of {bundle id: uuid}.
    const std::string service = std::string(kBundleId) + "01";
    EXPECT_EQ(MirvoSDKPDKeyChain::serviceName(), service);
    std::optional<std::string> archive = oskit::Keychain().find(service, service);
    ASSERT_TRUE(archive);
    // value_or turns a failed unarchive into an absent Value, so a broken item fails this
    // comparison. The archive must map the bundle id to the UUID.
    EXPECT_EQ(oskit::unarchivedValue(*archive).value_or(Value())[kBundleId], first);
    // The query's "pdmn" entry is "ck", the same value the next test uses when it adds an item by
    // hand.
    EXPECT_EQ(MirvoSDKPDKeyChain::getKeychainQuery(service)["pdmn"], Value("ck"));

    // The user defaults' "uuid" goes with a reinstallation; the keychain's stays.
    reinstall();
    // The defaults' "uuid" key holds the vendor id, and it disappeared with the data folder.
    EXPECT_TRUE(
        oskit::UserDefaults(oskit::UserDefaults::standardSuiteName()).objectForKey("uuid").isAbsent());
    // The public "uuid" is read back from the kept keychain item and equals the first one.
    EXPECT_EQ(SDKCategory::getPublicParameters()["uuid"], first);
    EXPECT_FALSE(vendorId.empty());
}

TEST_F(ShellState, AnUnreadableOrMissingKeychainItemGetsANewUuid) {
    const Value first = SDKCategory::deviceUUID();
    const std::string service = MirvoSDKPDKeyChain::serviceName();
    // Replaces the item with text that is not an archive, under the same service and account.
    oskit::Keychain().remove(service, service);
    oskit::Keychain().add({service, service, "ck", "not an archive"});
    // The keychain is read once per process: requests do not parse it again.
    EXPECT_EQ(SDKCategory::deviceUUID(), first);
    // Only after the cached value is forgotten does the next call read the broken item.
    SDKCategory::forgetDeviceUUID();
    const Value second = SDKCategory::deviceUUID();
    EXPECT_TRUE(logged("Unarchive of " + service + " failed: "));
    EXPECT_EQ(second.string().size(), 36u);
    // The unreadable item yields a fresh UUID, logged as a failed unarchive, and later calls
    // return that same new value.
    EXPECT_NE(second, first);
    EXPECT_EQ(SDKCategory::deviceUUID(), second);

    // An archive without a text under the bundle id is no UUID either.
    MirvoSDKPDKeyChain::save(service, Value::dictionary({{"other.app", "X"}}));
    EXPECT_FALSE(MirvoSDKPDKeyChain::keyChainLoad());
    // After the item is deleted there is nothing to load either.
    MirvoSDKPDKeyChain::keyChainDelete();
    EXPECT_FALSE(MirvoSDKPDKeyChain::keyChainLoad());
}

TEST_F(ShellState, TheVendorDeviceIdIsStoredOnceInTheDefaults) {
    oskit::UserDefaults defaults(oskit::UserDefaults::standardSuiteName());
    // Each unusable stored value (absent, empty or the text "(null)") is replaced by a new
    // 36-character id, which is written back under "uuid".
    for (const Value& unusable : {Value(), Value(""), Value("(null)")}) {
        defaults.setObject("uuid", unusable);
        const std::string id = SDKCategory::mProject_getDeviceId_Methods();
        EXPECT_EQ(id.size(), 36u) << unusable.description();
        EXPECT_EQ(defaults.objectForKey("uuid"), Value(id));
    }
    defaults.setObject("uuid", "MY-OWN");
    // Any other stored text is returned as it is, without a check of its form.
    EXPECT_EQ(SDKCategory::mProject_getDeviceId_Methods(), "MY-OWN");
}

TEST(RoleRecord, ReadsAReportsJsonText) {
    struct Case {
        const char* name;
        const char* json;
        // gold is 64-bit because friendlist carries 9000000000, which is past the int32 range.
        std::int32_t roleId, roleLv, zoneId, money, VipLevel, fightVal;
        std::int64_t gold;
        Value roleName, zoneName, gangName, accountId, accountName, profession;
    };
    // Report keys map onto fields in this order: role_id, role_level, party_id, role_balance,
    // vip_level, role_power and friendlist fill roleId, roleLv, zoneId, money, VipLevel, fightVal
    // and gold. role_name, server_name, party_name, chl_uid, server_id and profession fill
    // roleName, zoneName, gangName, accountId, accountName and profession.
    const Case cases[] = {
        {"full report",
         R"({"role_id":"1001","role_level":"35","party_id":"7","role_balance":"0","vip_level":"3",)"
         R"("friendlist":"9000000000","role_power":"12345","role_name":"Ice Queen","server_name":"S 1",)"
         R"("party_name":"Guild","chl_uid":"c9","server_id":"s1","profession":"mage"})",
         1001, 35, 7, 0, 3, 12345, 9000000000, "Ice Queen", "S 1", "Guild", "c9", "s1", "mage"},
        {"numbers as numbers",
         R"({"role_id":1001,"role_level":35.9,"vip_level":-2})",
         1001,
         35,
         0,
         0,
         -2,
         0,
         0,
         {},
         {},
         {},
         {},
         {},
         {}},
        {"no friendlist, no role_power", R"({"role_id":"5"})", 5, 0, 0, 0, 0, 0, 0, {}, {}, {}, {}, {}, {}},
        {"not JSON", "role_id=5", 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, {}, {}, {}},
        {"an array", "[1,2]", 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // Numbers are read as well as texts: 35.9 becomes 35 and negatives are kept. Missing keys
        // give 0 and absent texts, and input that is not a JSON object, including an array, gives
        // an all-empty record.
        const ZSUserData record = ZSUserData::initWithJson(c.json);
        EXPECT_EQ(record.roleId, c.roleId) << c.name;
        EXPECT_EQ(record.roleLv, c.roleLv) << c.name;
        EXPECT_EQ(record.zoneId, c.zoneId) << c.name;
        EXPECT_EQ(record.money, c.money) << c.name;
        EXPECT_EQ(record.VipLevel, c.VipLevel) << c.name;
        EXPECT_EQ(record.fightVal, c.fightVal) << c.name;
        EXPECT_EQ(record.gold, c.gold) << c.name;
        EXPECT_EQ(record.roleName, c.roleName) << c.name;
        EXPECT_EQ(record.zoneName, c.zoneName) << c.name;
        EXPECT_EQ(record.gangName, c.gangName) << c.name;
        EXPECT_EQ(record.accountId, c.accountId) << c.name;
        EXPECT_EQ(record.accountName, c.accountName) << c.name;
        EXPECT_EQ(record.profession, c.profession) << c.name;
    }
}

TEST(RoleRecord, FlatReaderAndExport) {
    SPJson reader;
    // The flat reader keeps a value only up to a colon, so "x:y" reads as "x", and it drops the
    // key "d", which has no value.
    reader.endoreString(R"({"a":"1","b":"x:y","c":"true","":"e","d"})");
    EXPECT_EQ(reader.dataMap["a"], "1");
    EXPECT_EQ(reader.dataMap["b"], "x");
    EXPECT_FALSE(reader.dataMap.count("d"));
    // getIntByKey parses the stored text and returns the default for a missing key.
    EXPECT_EQ(reader.getIntByKey("a", 9), 1);
    EXPECT_EQ(reader.getIntByKey("zz", 9), 9);
    EXPECT_EQ(reader.getStringByKey("zz", "def"), "def");
    EXPECT_TRUE(reader.getBooleanByKey("c", false));
    // "1" is not the text "true", so false is returned despite the true default; a missing key
    // returns the default.
    EXPECT_FALSE(reader.getBooleanByKey("a", true));
    EXPECT_TRUE(reader.getBooleanByKey("zz", true));

    SPJson role;
    role.endoreString(R"({"role_id":"12","role_name":"Ann","gold":"77","vip_level":"2"})");
    // On this path gold comes from the "gold" key, and missing texts become empty texts rather
    // than the absent Values of the JSON path.
    const ZSUserData record = ZSUserData::initWithSPJson(role);
    EXPECT_EQ(record.roleId, 12);
    EXPECT_EQ(record.gold, 77);
    EXPECT_EQ(record.VipLevel, 2);
    EXPECT_EQ(record.roleName, Value("Ann"));
    EXPECT_EQ(record.zoneName, Value(""));

    // toJason writes numeric fields as texts, so roleId 12 becomes "12".
    const std::optional<Value> exported = oskit::valueFromJson(record.toJason());
    ASSERT_TRUE(exported);
    EXPECT_EQ((*exported)["roleId"], Value("12"));
    EXPECT_EQ((*exported)["VipLevel"], Value("2"));
    EXPECT_EQ((*exported)["roleName"], Value("Ann"));
}

TEST_F(ShellState, BundleReadersAndUrlTypes) {
    // The second URL type is not a dictionary; the readers must skip it rather than fail.
    writeInfoPlist(Value::dictionary(
        {{"CFBundleIdentifier", "com.example.qy"},
         {"CFBundleDisplayName", "游戏"},
         {"CFBundleVersion", "7"},
         {"CFBundleShortVersionString", "1.2.3"},
         {"CFBundleURLTypes",
          Value::array({Value::dictionary({{"CFBundleURLName", "pay"},
                                           {"CFBundleURLSchemes", Value::array({"DolvexAliPayScheme3688"})}}),
                        Value("not a dictionary")})}}));
    EXPECT_EQ(QYAppInfoHelper::getAppBundleID(), "com.example.qy");
    EXPECT_EQ(QYAppInfoHelper::getAppDisplayName(), "游戏");
    EXPECT_EQ(QYAppInfoHelper::getBundleVersion(), "7");
    EXPECT_EQ(QYAppInfoHelper::getBundleShortVersion(), "1.2.3");
    // Identifiers match CFBundleURLName and schemes match only the listed schemes, so "pay" counts
    // as an identifier but not as a scheme.
    EXPECT_TRUE(QYAppInfoHelper::isRegisteredURLIdentifier("pay"));
    EXPECT_FALSE(QYAppInfoHelper::isRegisteredURLIdentifier("other"));
    EXPECT_TRUE(QYAppInfoHelper::isRegisteredURLScheme("DolvexAliPayScheme3688"));
    EXPECT_FALSE(QYAppInfoHelper::isRegisteredURLScheme("pay"));
}

TEST(OperatorSettings, OriginIsHttpsByDefaultAndOnlyAnOriginReplacesIt) {
    // Default settings use an https origin and refuse a plain http URL.
    EXPECT_EQ(QYSettings().operatorOrigin.rfind("https://", 0), 0u);
    EXPECT_FALSE(QYSettings().permitsUrl("http://api.example.com/v1/game/init?"));
    const std::string fallback = QYSettings().operatorOrigin;
    // Only an origin is accepted: a trailing slash is trimmed and http is allowed. A path, another
    // scheme or an empty text leaves the default in place.
    const std::pair<const char*, const char*> origins[] = {
        {"https://op.example.com/", "https://op.example.com"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://op.example.com/v1", fallback.c_str()},
        {"ftp://op.example.com", fallback.c_str()},
        {"", fallback.c_str()},
    };
    for (const auto& [given, used] : origins) {
        EXPECT_EQ(QYSettings::fromDictionary(Value::dictionary({{"OperatorOrigin", given}})).operatorOrigin,
                  used)
            << given;
    }
    // AllowPlainHttp lifts the https rule for URLs; the numbers and the CA path are copied as
    // given.
    const QYSettings settings = QYSettings::fromDictionary(Value::dictionary({{"AllowPlainHttp", true},
                                                                              {"RequestTimeout", 5},
                                                                              {"MaxRequestSeconds", 9},
                                                                              {"MaxReplyBytes", 100},
                                                                              {"CAFile", "/ca"}}));
    EXPECT_TRUE(settings.permitsUrl("http://127.0.0.1/x"));
    EXPECT_EQ(settings.requestTimeout, 5);
    EXPECT_EQ(settings.maxRequestSeconds, 9);
    EXPECT_EQ(settings.maxReplyBytes, 100u);
    EXPECT_EQ(settings.caFile, "/ca");
}

}  // namespace
