#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "oskit/foundation/Value.h"

// The signed public parameters of every request to the operator's server: a dictionary of texts
// ("gameid", "plat", "imei", "uuid", "token", "uid", "model", "os", "net", "dpw", "dph", "time",
// "pvc", "pvn", "chl", "schl", "customchl", "ram", "store", "sign"). A parameter without a value
// (no network kind stored yet, no "customchl" configured) is left out.
using PublicParameters = oskit::Value;

// Builds the public parameters, their MD5 signature and the device facts in them. One instance
// per process holds what the game-service client's start hands over. Used on the main thread.
class SDKCategory {
public:
    static SDKCategory& shareSingle();

    // The game id handed over at start-up, sent as "gameid".
    oskit::Value sdkappid;
    // The channel key handed over at start-up: the key of the signature. A secret: never logged.
    oskit::Value pf;
    // The channel type as decimal text; nothing here reads it.
    oskit::Value quickchanel;
    // Never assigned by the system; kept for callers that read them.
    oskit::Value MD5Sign;
    oskit::Value localTimestamp;

    // What the channel SDK reports, read afresh for every request: its channel type ("schl", 0
    // while unset) and its configuration value "customchl" (left out while unset or Absent).
    std::function<int()> channelType;
    std::function<oskit::Value()> customChannel;

    // A new, signed PublicParameters dictionary (this makes and stores the keychain device UUID on
    // first use).
    static PublicParameters getPublicParameters();

    // The signature of `dictionary` (whose "sign" member is removed first) under the key `pf`:
    // md5WithString of signatureText.
    static std::string MD5SignParmWithDic(oskit::Value& dictionary);
    // The signed text: the members sorted by key (byte order), "key=value" joined with "&", then
    // "&appkey=" and the key. Values are their raw texts ("%@"), not percent-escaped.
    static std::string signatureText(const oskit::Value& dictionary, std::string_view key);
    // MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
    static std::string md5WithString(std::string_view text);
    // The current Unix time in whole seconds, decimal.
    static std::string getNowTimeTimestamp();

    // The marketing name of this device's hardware identifier.
    static std::string iphoneType();
    // The name for a hardware identifier by the device table; unknown identifiers pass unchanged.
    static std::string iphoneTypeForMachine(const std::string& machine);
    // The vendor device id: "uuid" of the standard user defaults, made from the platform's vendor
    // identifier and stored there when missing, empty or "(null)".
    static std::string mProject_getDeviceId_Methods();
    // The install-surviving device UUID: the keychain's, else a new one saved there. Read from
    // the keychain once (again when the data folder or the item's service changes).
    static oskit::Value deviceUUID();
    // Makes the next deviceUUID() read the keychain again (after the item was changed).
    static void forgetDeviceUUID();

    // Total size of the root file system and of the application's data file system, readable.
    static std::string totalDiskSpaceInBytes();
    // "%4.1f" of the count divided by 1024 while above 1024, with the unit ("bytes", "KB" ...
    // "YB"), blanks removed: 1024 gives "1024.0bytes", 1025 "1.0KB".
    static std::string humanReadableStringFromBytes(std::uint64_t bytes);
    // "<1KB" below 1 KiB, else "%.1fKB", "%.1fMB" or "%.1fGB".
    static std::string fileSizeToString(std::uint64_t bytes);

private:
    oskit::Value m_deviceUUID;
    std::string m_deviceUUIDService;
};
