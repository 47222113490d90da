#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace oskit {

// Facts about the machine that the runtime reports to games. Read from Linux once; tests replace
// them with `DeviceFacts::setCurrent`.
struct DeviceFacts {
    std::string brand;                            // DMI system vendor, else "Linux"
    std::string model;                            // uname machine (stands for hw.machine)
    std::string systemName;                       // uname sysname
    std::string systemVersion;                    // uname release
    std::vector<std::string> preferredLanguages;  // BCP-47 tags, from LANGUAGE / LC_ALL / LC_MESSAGES / LANG
    std::uint64_t physicalMemoryBytes = 0;        // sysconf
    int processorCount = 1;
    // The advertising identifier and whether tracking is allowed. This platform has none: the
    // identifier is all zeros and tracking is off, as on a device that limits ad tracking.
    std::string advertisingIdentifier = "00000000-0000-0000-0000-000000000000";
    bool advertisingTrackingEnabled = false;

    static DeviceFacts readFromSystem();
    // The process's facts: the injected ones, or readFromSystem() on first use.
    static const DeviceFacts& current();
    static void setCurrent(DeviceFacts facts);
    static void resetCurrent();
};

// Resident set size of this process in bytes (/proc/self/statm); 0 when it cannot be read.
std::uint64_t residentMemoryBytes();

// A stable per-installation identifier (a random UUID kept in the data directory), the stand-in
// for a vendor identifier. Made on first use.
std::string vendorIdentifier();

// Converts a POSIX locale name ("zh_CN.UTF-8", "en_GB", "pt_BR@euro") to a BCP-47 tag
// ("zh-Hans-CN", "en-GB", "pt-BR"). "C" and "POSIX" give "en".
std::string localeToLanguageTag(const std::string& posixLocale);

}  // namespace oskit
