#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "oskit/foundation/Value.h"

// The platform SDK's store of configuration and session state: identifiers every request carries
// (from "DV.plist" of the main bundle, the bundle's channel file or Info.plist, the device), what a
// login leaves behind (in the standard user defaults, so it outlives the process), and values of
// the running process only. Passwords, tokens, the session id and the account history live in the
// keychain instead of the defaults; values an earlier version left in the defaults are moved there
// when the store is made. Used on the main thread.
class ShareVale {
public:
    static std::shared_ptr<ShareVale> sharedInstance();
    // Drops the store; the next sharedInstance() starts with empty memory-only values.
    static void distroyInstance();

    ShareVale();

    // Configuration: the memory value when set, else "DV.plist" (looked up again while missing).
    oskit::Value appKey();
    oskit::Value gameID();
    oskit::Value appID();
    // The channel id: the first file under "DVAppInfo/Channel" of the main bundle, else Info.plist's
    // "channel", else "DOLVEX_AGENT" of "DV.plist" without blanks and line ends; kept once found.
    oskit::Value chanelid();
    // Always "3".
    oskit::Value phoneType();
    // The system's version text, read once.
    oskit::Value version();
    // The advertising identifier when tracking is allowed, else the SDK's own keychain device id;
    // fixed once read.
    oskit::Value idfaStr();
    void setAppKey(oskit::Value value) { m_appKey = std::move(value); }
    void setGameID(oskit::Value value) { m_gameID = std::move(value); }
    void setAppID(oskit::Value value) { m_appID = std::move(value); }
    void setChanelid(oskit::Value value) { m_chanelid = std::move(value); }
    void setPhoneType(oskit::Value value) { m_phoneType = std::move(value); }
    void setVersion(oskit::Value value) { m_version = std::move(value); }
    void setIdfaStr(oskit::Value value) { m_idfaStr = std::move(value); }

    // "DV.plist" of the main bundle; nothing when it is missing.
    oskit::Value getDVPlist();

    // In the user defaults, stored and synchronised at once, read afresh each time.
    std::uint64_t loginStyle();
    void setLoginStyle(std::uint64_t style);
    oskit::Value userName();
    void setUserName(const oskit::Value& value);
    oskit::Value isRz();
    void setIsRz(const oskit::Value& value);
    oskit::Value subUserName();
    void setSubUserName(const oskit::Value& value);
    oskit::Value noticeId();
    void setNoticeId(const oskit::Value& value);
    oskit::Value ptbValue();
    void setPtbValue(const oskit::Value& value);
    bool isNotAutoLogin();
    void setIsNotAutoLogin(bool value);
    std::int64_t suHomeCount();
    void setSuHomeCount(std::int64_t count);
    std::int64_t suGiftCount();
    void setSuGiftCount(std::int64_t count);
    std::int64_t suCouponCount();
    void setSuCouponCount(std::int64_t count);

    // In the keychain (nothing removes the item).
    oskit::Value passWord();
    void setPassWord(const oskit::Value& value);
    oskit::Value sid();
    void setSid(const oskit::Value& value);
    oskit::Value loginToken();
    void setLoginToken(const oskit::Value& value);
    // The local account history: an array of [user name, password] pairs, oldest first.
    oskit::Value accounts();
    void setAccounts(const oskit::Value& value);

    // Memory only.
    bool isHideSuspend = false;
    oskit::Value userID;
    oskit::Value productName;
    oskit::Value productDesc;
    oskit::Value iosWapBoxUrl;
    oskit::Value xiaohao_id;
    oskit::Value xiaohao_nickName;

    // The defaults keys of the secrets kept in the keychain; each item's service and account are
    // kSecretService + "." + key.
    static constexpr const char* kSecretService = "com.dolvexsdk.app.session";
    static constexpr const char* kSecretKeys[] = {"DV_pwd", "DV_sid", "DV_loginToken", "DV_accounts"};

private:
    oskit::Value configurationValue(oskit::Value& cache, const char* key);
    oskit::Value defaultsObject(const char* key);
    void setDefaultsObject(const char* key, const oskit::Value& value);
    oskit::Value secret(const char* key);
    void setSecret(const char* key, const oskit::Value& value);
    // Moves a secret an earlier version kept in the defaults into the keychain.
    void moveSecretOutOfDefaults(const char* key);

    oskit::Value m_appKey;
    oskit::Value m_gameID;
    oskit::Value m_appID;
    oskit::Value m_chanelid;
    oskit::Value m_phoneType;
    oskit::Value m_version;
    oskit::Value m_idfaStr;
};
