/*
 * Serves device and system queries for `tavix_native` from host-set facts and process-wide state.
 * Screen facts, clipboard text, brightness and the keep-awake flag live in file-local globals that
 * the setters overwrite and the getters read back, with no locking shown. getSystemInfo and
 * getBatteryInfo build JSON text with rapidjson, the battery reading coming from the power-supply
 * directory tree passed in. The network and vibration calls only log an error.
 */
#include "runtime/core/TavixNativeSystem.h"

#include "oskit/app/DeviceFacts.h"
#include "oskit/foundation/DecimalText.h"
#include "runtime/core/DeviceInfo.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeOptions.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tavix::TavixNative {

namespace {

ScreenFacts g_screenFacts;
std::string g_clipboard;
float g_brightness = 1.0f;
bool g_keepScreenOn = false;

// Returns the first line without its newline; a missing or unreadable file gives "", which the
// callers treat as absent.
std::string firstLine(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::string line;
    std::getline(stream, line);
    return line;
}

struct BatteryReading {
    // -1 marks that no battery was found; getBatteryInfo scales it to -100.
    double level = -1.0;
    bool charging = false;
};

BatteryReading readBattery(const std::string& root) {
    BatteryReading reading;
    std::error_code error;
    std::vector<std::filesystem::path> supplies;
    // With the error_code overload, a root that cannot be opened sets `error` and leaves the walk
    // empty instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        supplies.push_back(entry.path());
    }
    // Sorted so that the first battery is the one with the lowest path name, not whatever order
    // the directory lists.
    std::sort(supplies.begin(), supplies.end());
    for (const auto& supply : supplies) {
        if (firstLine(supply / "type") != "Battery") {
            continue;
        }
        std::string capacity = firstLine(supply / "capacity");
        if (capacity.empty()) {
            continue;
        }
        // The leading number of the capacity file is a percent: "87" gives 0.87, and anything
        // above 100 is clamped, so "120" gives 1.0.
        reading.level = std::clamp(oskit::parseDecimalPrefix(capacity).value, 0.0, 100.0) / 100.0;
        std::string status = firstLine(supply / "status");
        // A battery reported "Full" counts as charging too.
        reading.charging = status == "Charging" || status == "Full";
        // Only the first battery with a capacity is read; the others are ignored.
        break;
    }
    return reading;
}

}  // namespace

void setScreenFacts(const ScreenFacts& facts) {
    g_screenFacts = facts;
}

const ScreenFacts& screenFacts() {
    return g_screenFacts;
}

const std::string& getUserAgent() {
    // A function-local static built by a lambda: the string is made on the first call and every
    // later call returns the same reference.
    static const std::string userAgent = [] {
        std::string version = oskit::DeviceFacts::current().systemVersion;
        // Dots in the system version become underscores, so "14.2" reads "14_2".
        std::replace(version.begin(), version.end(), '.', '_');
        // A desktop has no tablet idiom: it reports itself like a phone.
        std::string platform = getPlatform() + "; CPU iPhone OS " + version + " like Mac OS X";
        return "Mozilla/5.0 (" + platform +
               ") AppleWebKit/537.36 (KHTML, like Gecko) Chrome/61.0.2883.95 Mobile Safari/537.36 "
               "TavixNative";
    }();
    return userAgent;
}

std::string getPlatform() {
    return oskit::DeviceFacts::current().systemName;
}

std::string getSystemInfo() {
    rapidjson::Document info(rapidjson::kObjectType);
    auto& allocator = info.GetAllocator();
    auto text = [&allocator](const std::string& value) { return rapidjson::Value(value.c_str(), allocator); };
    info.AddMember("brand", text(deviceBrand()), allocator);
    info.AddMember("model", text(deviceModel()), allocator);
    info.AddMember("platform", text(platformName()), allocator);
    info.AddMember("system", text(systemDescription()), allocator);
    info.AddMember("orientation", text(g_screenFacts.orientation), allocator);
    std::string language = getOptionString("systemLanguage", "");
    // An unset or empty option falls back to "zh".
    info.AddMember("language", text(language.empty() ? "zh" : language), allocator);
    rapidjson::Value screen(rapidjson::kObjectType);
    screen.AddMember("width", g_screenFacts.width, allocator);
    screen.AddMember("height", g_screenFacts.height, allocator);
    info.AddMember("physicalScreen", screen, allocator);
    // The cutout object appears only with a notch; its width is always 0 and its height is the
    // host's cutout size.
    if (g_screenFacts.notch) {
        rapidjson::Value cutout(rapidjson::kObjectType);
        cutout.AddMember("width", 0.0, allocator);
        cutout.AddMember("height", g_screenFacts.cutoutSize, allocator);
        info.AddMember("cutout", cutout, allocator);
    }
    addVendorId(info, allocator);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    info.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string getVersion() {
    return "1.1.2";
}

std::string getBatteryInfo(const std::string& powerSupplyRoot) {
    BatteryReading reading = readBattery(powerSupplyRoot);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("level");
    // The fraction goes back to a whole percent: 0.87 gives 87, and the unknown level -1 gives
    // -100.
    writer.Double(std::round(reading.level * 100.0));
    writer.Key("isCharging");
    writer.Bool(reading.charging);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool setClipboardData(const std::string& text) {
    // Always succeeds, since the text only goes into the process-local copy.
    g_clipboard = text;
    return true;
}

std::string getClipboardData() {
    return g_clipboard;
}

void setScreenBrightness(float value) {
    // Written so that NaN fails both tests' opposites and lands on the lower bound.
    if (value > 1.0f) {
        value = 1.0f;
    } else if (!(value >= 0.1f)) {
        value = 0.1f;
    }
    g_brightness = value;
}

float getScreenBrightness() {
    return g_brightness;
}

void setKeepScreenOn(bool keep) {
    g_keepScreenOn = keep;
}

bool keepScreenOn() {
    return g_keepScreenOn;
}

void onNetworkStatusChange() {
    logMessage(LogError, "TavixNative::onNetworkStatusChange");
}

std::string getNetworkType() {
    logMessage(LogError, "TavixNative::getNetworkType");
    return std::string();
}

void vibrate(int32_t) {
    logMessage(LogError, "TavixNative::vibrate");
}

}  // namespace tavix::TavixNative
