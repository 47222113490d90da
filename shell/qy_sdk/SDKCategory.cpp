/*
 * Builds the signed public parameters sent with every operator request, and the device facts in
 * them. getPublicParameters gathers the instance's game id and channel callbacks, the cached
 * keychain UUID, the stored login values, and the screen and device facts into one dictionary. It
 * then signs the dictionary: signatureText sorts the entries and appends the key pf, and
 * md5WithString hashes the result into "sign". The UUID cache is keyed by data directory and
 * keychain service, and forgetDeviceUUID clears it.
 */
#include "shell/qy_sdk/SDKCategory.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "oskit/app/DeviceFacts.h"
#include "oskit/foundation/DecimalText.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/Md5.h"
#include "oskit/foundation/RandomSource.h"
#include "oskit/foundation/UserDefaults.h"
#include "oskit/foundation/WallClock.h"
#include "oskit/ui/Screen.h"
#include "oskit/app/AppPaths.h"
#include "shell/qy_sdk/MirvoSDKPDKeyChain.h"
#include "shell/qy_sdk/PreservationData.h"

using oskit::Value;

namespace {

// A stored value, or the empty text when there is none.
Value storedOrEmpty(const char* key) {
    // Used for token and uid, so before any login both are still sent as empty text and are part
    // of the signature.
    Value value = PreservationData::loadNSStringValueWithKey(key);
    return value.isAbsent() ? Value("") : value;
}

}  // namespace

SDKCategory& SDKCategory::shareSingle() {
    static SDKCategory single;
    return single;
}

Value SDKCategory::deviceUUID() {
    // Read once per keychain item: every request carries it, and the keychain is a file to parse.
    SDKCategory& single = shareSingle();
    // The cache key joins the data directory and the service name, so a change to either forces a
    // fresh keychain read.
    const std::string service = oskit::AppPaths::dataDirectory() + "|" + MirvoSDKPDKeyChain::serviceName();
    if (single.m_deviceUUIDService == service && !single.m_deviceUUID.isAbsent()) {
        return single.m_deviceUUID;
    }
    if (std::optional<std::string> stored = MirvoSDKPDKeyChain::keyChainLoad()) {
        single.m_deviceUUID = *stored;
        single.m_deviceUUIDService = service;
        return single.m_deviceUUID;
    }
    // The save's result is not checked here; the reload below decides what is used.
    MirvoSDKPDKeyChain::keyChainSave(oskit::RandomSource::uuidString());
    // What the keychain holds is used: a failed save sends no "uuid" and the next request tries again.
    std::optional<std::string> saved = MirvoSDKPDKeyChain::keyChainLoad();
    if (!saved) {
        return Value();
    }
    single.m_deviceUUID = *saved;
    single.m_deviceUUIDService = service;
    return single.m_deviceUUID;
}

void SDKCategory::forgetDeviceUUID() {
    shareSingle().m_deviceUUID = Value();
    shareSingle().m_deviceUUIDService.clear();
}

PublicParameters SDKCategory::getPublicParameters() {
    SDKCategory& single = shareSingle();
    const Value uuid = deviceUUID();
    const oskit::DeviceFacts& device = oskit::DeviceFacts::current();
    const oskit::ui::Screen& screen = oskit::ui::Screen::main();

    Value parameters{oskit::ValueDictionary()};
    parameters.set("gameid", single.sdkappid);
    parameters.set("plat", "3");
    parameters.set("imei", mProject_getDeviceId_Methods());
    parameters.set("uuid", uuid);
    parameters.set("token", storedOrEmpty(PreservationData::kToken));
    parameters.set("uid", storedOrEmpty(PreservationData::kUid));
    parameters.set("model", iphoneType());
    parameters.set("os", "IOS" + device.systemVersion);
    parameters.set("net", PreservationData::loadNSStringValueWithKey(PreservationData::kNetMode));
    // Pixels are points times scale, with no decimals. For example, 375 points at scale 2 gives
    // "750".
    parameters.set("dpw", oskit::formatFixed(screen.size().width * screen.scale(), 0));
    parameters.set("dph", oskit::formatFixed(screen.size().height * screen.scale(), 0));
    parameters.set("time", getNowTimeTimestamp());
    parameters.set("pvc", "101");
    parameters.set("pvn", "1.0.1");
    parameters.set("chl", "1");
    // Sends 0 when no channel-type callback is set.
    parameters.set("schl", std::to_string(single.channelType ? single.channelType() : 0));
    parameters.set("customchl", single.customChannel ? single.customChannel() : Value());
    parameters.set("ram", fileSizeToString(device.physicalMemoryBytes));
    parameters.set("store", totalDiskSpaceInBytes());

    // MD5SignParmWithDic removes members from its argument, so it is given a copy and the returned
    // dictionary keeps all its entries.
    Value unsignedCopy = parameters;
    unsignedCopy.remove("key");
    parameters.set("sign", MD5SignParmWithDic(unsignedCopy));
    return parameters;
}

std::string SDKCategory::MD5SignParmWithDic(Value& dictionary) {
    dictionary.remove("sign");
    // The key is the text form of pf.
    return md5WithString(signatureText(dictionary, shareSingle().pf.description()));
}

std::string SDKCategory::signatureText(const Value& dictionary, std::string_view key) {
    std::vector<const oskit::ValueDictionary::Entry*> entries;
    for (const auto& entry : dictionary.dictionary()) {
        entries.push_back(&entry);
    }
    // Sorting keys by byte order makes the signature independent of insertion order. For example,
    // {"uid":"5","gameid":"7"} with key k gives "gameid=7&uid=5&appkey=k".
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    std::string text;
    for (const auto* entry : entries) {
        text += (text.empty() ? "" : "&") + entry->first + "=" + entry->second.description();
    }
    return text + "&appkey=" + std::string(key);
}

std::string SDKCategory::md5WithString(std::string_view text) {
    return oskit::md5Hex(text);
}

std::string SDKCategory::getNowTimeTimestamp() {
    // floor drops fractional seconds, so 12.7 becomes "12".
    return std::to_string(static_cast<long long>(std::floor(oskit::WallClock::now())));
}

std::string SDKCategory::mProject_getDeviceId_Methods() {
    oskit::UserDefaults defaults(oskit::UserDefaults::standardSuiteName());
    const Value stored = defaults.objectForKey(PreservationData::kVendorUuid);
    const std::string text = stored.isAbsent() ? std::string() : stored.description();
    // A stored "(null)" counts as missing and is replaced, like an empty value.
    if (!text.empty() && text != "(null)") {
        return text;
    }
    const std::string vendor = oskit::vendorIdentifier();
    // Stored and synchronized so that later calls return the same id.
    defaults.setObject(PreservationData::kVendorUuid, vendor);
    defaults.synchronize();
    return vendor;
}

std::string SDKCategory::fileSizeToString(std::uint64_t bytes) {
    const double size = static_cast<double>(bytes);
    // Each range divides by its own unit. For example, 1536 bytes is at least 1024 and below 1
    // MiB, so it gives 1.5 and "1.5KB".
    if (bytes < 1024) {
        return "<1KB";
    }
    if (bytes < 1024ull * 1024) {
        return oskit::formatFixed(size / 1024, 1) + "KB";
    }
    if (bytes < 1024ull * 1024 * 1024) {
        return oskit::formatFixed(size / 1048576, 1) + "MB";
    }
    return oskit::formatFixed(size / 1073741824, 1) + "GB";
}

std::string SDKCategory::humanReadableStringFromBytes(std::uint64_t bytes) {
    static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    float count = static_cast<float>(bytes);
    std::size_t unit = 0;
    // Only counts strictly above 1024 are divided, so exactly 1024 stays "1024.0bytes". The unit
    // stops at "YB" however large the count.
    while (count > 1024 && unit + 1 < std::size(units)) {
        count /= 1024;
        ++unit;
    }
    return oskit::formatFixed(count, 1) + units[unit];
}
