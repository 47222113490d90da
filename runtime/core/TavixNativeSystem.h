#pragma once

#include <cstdint>
#include <string>

namespace tavix::TavixNative {

// Device and system back ends of `tavix_native`.

// What the host knows of the screen, for getSystemInfo (the host sets it when the view is laid out).
struct ScreenFacts {
    // "portrait", "landscapeLeft" or "landscapeRight".
    std::string orientation = "portrait";
    // Portrait size in points.
    double width = 0;
    double height = 0;
    bool notch = false;
    double cutoutSize = 0;
};
void setScreenFacts(const ScreenFacts& facts);
const ScreenFacts& screenFacts();

// Built once per process.
const std::string& getUserAgent();
// The device's generic model name.
std::string getPlatform();
std::string getSystemInfo();
std::string getVersion();

// {"level":percent,"isCharging":bool} from the first battery under `powerSupplyRoot`; without one
// the level is -100 (an unknown level of -1 times 100) and not charging.
std::string getBatteryInfo(const std::string& powerSupplyRoot = "/sys/class/power_supply");

// The clipboard is process-local until the host offers a system one.
bool setClipboardData(const std::string& text);
std::string getClipboardData();

// Clamped to 0.1 .. 1.0 (NaN gives 0.1); kept for getScreenBrightness.
void setScreenBrightness(float value);
float getScreenBrightness();

// Recorded for the host, which keeps the screen awake while it is set.
void setKeepScreenOn(bool keep);
bool keepScreenOn();

// No network-status or vibration service here: these log their names and do nothing.
void onNetworkStatusChange();
std::string getNetworkType();
void vibrate(int32_t milliseconds);

}  // namespace tavix::TavixNative
