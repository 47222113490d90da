/*
 * Serves configuration, device identifiers and login state from a single shared store that is
 * reached through a mutex-guarded sharedInstance(). Configuration and identifiers are read lazily
 * from DV.plist, the bundle or the device, then cached in members. Setters replace those members
 * directly. Login state is read from and written to the standard user defaults on every access.
 * Secrets go to the keychain under kSecretService-prefixed names. Each secret access first moves
 * any copy left in the defaults into the keychain. The constructor runs that move for every key in
 * kSecretKeys.
 */
#include "platform_sdk/core/ShareVale.h"

#include "oskit/app/DeviceFacts.h"
#include "oskit/foundation/Bundle.h"
#include "oskit/foundation/PropertyList.h"
#include "oskit/foundation/UserDefaults.h"
#include "platform_sdk/core/DVKeyChain.h"
#include "platform_sdk/core/URLEncode.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <vector>

using oskit::Value;

namespace {

std::mutex g_instanceMutex;
std::shared_ptr<ShareVale> g_shareVale;

// A fresh handle on every call, so each read sees the stored value rather than a copy held here.
oskit::UserDefaults standardDefaults() {
    return oskit::UserDefaults(oskit::UserDefaults::standardSuiteName());
}

// For example, "DV_pwd" becomes "com.dolvexsdk.app.session.DV_pwd".
std::string secretItemKey(const char* key) {
    return std::string(ShareVale::kSecretService) + "." + key;
}

// The first entry, by name, of a recursive listing of the folder (its path relative to it).
std::string firstEntry(const std::string& folder) {
    std::error_code error;
    std::vector<std::string> names;
    // Listing stops at a few hundred entries: a bundle's channel folder holds one file.
    std::filesystem::recursive_directory_iterator it(folder, error), end;
    for (int seen = 0; !error && it != end && seen < 256; it.increment(error), ++seen) {
        names.push_back(std::filesystem::relative(it->path(), folder, error).string());
    }
    // The lexicographically smallest relative path, or empty when the folder is missing, empty or
    // unreadable.
    return names.empty() ? std::string() : *std::min_element(names.begin(), names.end());
}

// The text without blanks and line ends (ASCII white space, no-break and ideographic spaces, and
// the Unicode line and paragraph separators).
std::string withoutWhitespace(const std::string& text) {
    static const std::string removed[] = {"\xC2\xA0", "\xC2\x85", "\xE3\x80\x80", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    std::string out;
    // Works byte by byte. ASCII blanks take one byte each. Each multi-byte sequence in `removed`
    // is skipped whole. Every other byte is copied, so other UTF-8 text passes through intact. For
    // example, " 12\t3\n" becomes "123".
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            ++i;
            continue;
        }
        bool skipped = false;
        for (const std::string& space : removed) {
            if (text.compare(i, space.size(), space) == 0) {
                i += space.size();
                skipped = true;
                break;
            }
        }
        if (!skipped) {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<ShareVale> ShareVale::sharedInstance() {
    std::lock_guard lock(g_instanceMutex);
    if (!g_shareVale) {
        g_shareVale = std::make_shared<ShareVale>();
    }
    return g_shareVale;
}

// Later calls start from the defaults and keychain again, while the memory-only fields start
// empty.
void ShareVale::distroyInstance() {
    std::lock_guard lock(g_instanceMutex);
    g_shareVale.reset();
}

// Runs the migration for every secret key, so no secret stays in the defaults once a store exists.
ShareVale::ShareVale() {
    for (const char* key : kSecretKeys) {
        moveSecretOutOfDefaults(key);
    }
}

// A missing file, a file that cannot be read, or a top level that is not a dictionary all give an
// absent value.
Value ShareVale::getDVPlist() {
    auto path = oskit::Bundle::main().pathForResource("DV", "plist");
    auto plist = path ? oskit::propertyListFromFile(*path) : std::nullopt;
    return plist && plist->isDictionary() ? std::move(*plist) : Value();
}

Value ShareVale::configurationValue(Value& cache, const char* key) {
    // Only an absent cache triggers a lookup. A key missing from the plist leaves it absent, so
    // each call reads the file again until a value is found or set.
    if (cache.isAbsent()) {
        cache = getDVPlist()[key];
    }
    return cache;
}

Value ShareVale::appKey() {
    return configurationValue(m_appKey, "DOLVEX_APPKEY");
}

Value ShareVale::gameID() {
    return configurationValue(m_gameID, "DOLVEX_GAMEID");
}

Value ShareVale::appID() {
    return configurationValue(m_appID, "DOLVEX_APPID");
}

Value ShareVale::chanelid() {
    if (!m_chanelid.isAbsent()) {
        return m_chanelid;
    }
    const oskit::Bundle main = oskit::Bundle::main();
    // The channel folder wins over everything else, and a non-empty first entry name is cached as
    // the id.
    if (auto folder = main.bundleAt("DVAppInfo/Channel")) {
        const std::string name = firstEntry(folder->bundlePath());
        if (!name.empty()) {
            return m_chanelid = Value(name);
        }
    }
    const Value& channel = main.objectForInfoDictionaryKey("channel");
    // Only a non-empty string counts; any other Info.plist value falls through to the agent.
    if (channel.isString() && !channel.string().empty()) {
        return m_chanelid = channel;
    }
    const Value agent = getDVPlist()["DOLVEX_AGENT"];
    // A number is turned into text with description() before blanks are removed. When the agent is
    // neither a string nor a number, the id stays absent and the whole search runs again on the
    // next call.
    if (agent.isString() || agent.isNumber()) {
        m_chanelid = Value(withoutWhitespace(agent.description()));
    }
    return m_chanelid;
}

Value ShareVale::phoneType() {
    if (m_phoneType.isAbsent()) {
        m_phoneType = "3";
    }
    return m_phoneType;
}

Value ShareVale::version() {
    if (m_version.isAbsent()) {
        m_version = oskit::DeviceFacts::current().systemVersion;
    }
    return m_version;
}

Value ShareVale::idfaStr() {
    if (m_idfaStr.isAbsent()) {
        const oskit::DeviceFacts& device = oskit::DeviceFacts::current();
        // Chosen once. When tracking is off, a newly created UUID is stored in memory and used for
        // the rest of the store's life.
        m_idfaStr = device.advertisingTrackingEnabled ? Value(device.advertisingIdentifier)
                                                      : Value(URLEncode::createUUID());
    }
    return m_idfaStr;
}

Value ShareVale::defaultsObject(const char* key) {
    return standardDefaults().objectForKey(key);
}

// Synchronised after every write so that the value reaches storage immediately.
void ShareVale::setDefaultsObject(const char* key, const Value& value) {
    oskit::UserDefaults defaults = standardDefaults();
    defaults.setObject(key, value);
    defaults.synchronize();
}

std::uint64_t ShareVale::loginStyle() {
    // A negative stored integer wraps to a large unsigned value through the cast.
    return static_cast<std::uint64_t>(defaultsObject("DV_LoginStyle").integerValue());
}

void ShareVale::setLoginStyle(std::uint64_t style) {
    setDefaultsObject("DV_LoginStyle", Value(static_cast<unsigned long long>(style)));
}

Value ShareVale::userName() {
    return defaultsObject("DV_username");
}

void ShareVale::setUserName(const Value& value) {
    setDefaultsObject("DV_username", value);
}

Value ShareVale::isRz() {
    return defaultsObject("DV_isRz");
}

void ShareVale::setIsRz(const Value& value) {
    setDefaultsObject("DV_isRz", value);
}

Value ShareVale::subUserName() {
    return defaultsObject("DV_subUserName");
}

void ShareVale::setSubUserName(const Value& value) {
    setDefaultsObject("DV_subUserName", value);
}

Value ShareVale::noticeId() {
    return defaultsObject("DV_noticeId");
}

void ShareVale::setNoticeId(const Value& value) {
    setDefaultsObject("DV_noticeId", value);
}

Value ShareVale::ptbValue() {
    return defaultsObject("DV_ptbValue");
}

void ShareVale::setPtbValue(const Value& value) {
    setDefaultsObject("DV_ptbValue", value);
}

bool ShareVale::isNotAutoLogin() {
    return defaultsObject("DV_isNotAutoLogin").boolValue();
}

void ShareVale::setIsNotAutoLogin(bool value) {
    setDefaultsObject("DV_isNotAutoLogin", Value(value));
}

std::int64_t ShareVale::suHomeCount() {
    return defaultsObject("DV_suHomeCount").integerValue();
}

void ShareVale::setSuHomeCount(std::int64_t count) {
    setDefaultsObject("DV_suHomeCount", Value(static_cast<long long>(count)));
}

std::int64_t ShareVale::suGiftCount() {
    return defaultsObject("DV_suGiftCount").integerValue();
}

void ShareVale::setSuGiftCount(std::int64_t count) {
    setDefaultsObject("DV_suGiftCount", Value(static_cast<long long>(count)));
}

std::int64_t ShareVale::suCouponCount() {
    return defaultsObject("DV_suCouponCount").integerValue();
}

void ShareVale::setSuCouponCount(std::int64_t count) {
    setDefaultsObject("DV_suCouponCount", Value(static_cast<long long>(count)));
}

void ShareVale::moveSecretOutOfDefaults(const char* key) {
    oskit::UserDefaults defaults = standardDefaults();
    // Nothing to move when the defaults lack the key, so the keychain stays untouched.
    if (!defaults.hasObjectForKey(key)) {
        return;
    }
    // A value already in the keychain is newer than what the defaults kept.
    if (DVKeyChain::load(secretItemKey(key)).isAbsent()) {
        DVKeyChain::save(secretItemKey(key), defaults.objectForKey(key));
    }
    // Removed from the defaults whether or not it was copied, so a stale copy cannot be moved
    // again later.
    defaults.removeObjectForKey(key);
    defaults.synchronize();
}

Value ShareVale::secret(const char* key) {
    // The migration runs on every read, so a value that lands in the defaults after construction
    // still ends up in the keychain.
    moveSecretOutOfDefaults(key);
    return DVKeyChain::load(secretItemKey(key));
}

void ShareVale::setSecret(const char* key, const Value& value) {
    // An old copy in the defaults goes first, so it can neither outlive nor overwrite this value.
    moveSecretOutOfDefaults(key);
    // Setting an absent value deletes the keychain item instead of storing nothing.
    if (value.isAbsent()) {
        DVKeyChain::deleteKeyData(secretItemKey(key));
    } else {
        DVKeyChain::save(secretItemKey(key), value);
    }
}

Value ShareVale::passWord() {
    return secret("DV_pwd");
}

void ShareVale::setPassWord(const Value& value) {
    setSecret("DV_pwd", value);
}

Value ShareVale::sid() {
    return secret("DV_sid");
}

void ShareVale::setSid(const Value& value) {
    setSecret("DV_sid", value);
}

Value ShareVale::loginToken() {
    return secret("DV_loginToken");
}

void ShareVale::setLoginToken(const Value& value) {
    setSecret("DV_loginToken", value);
}

Value ShareVale::accounts() {
    return secret("DV_accounts");
}

void ShareVale::setAccounts(const Value& value) {
    setSecret("DV_accounts", value);
}
