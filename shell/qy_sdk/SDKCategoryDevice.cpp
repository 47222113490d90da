// The device facts of the public parameters: the hardware's marketing name and the total size of
// the device's file systems.
#include <sys/statvfs.h>

#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

#include "oskit/app/AppPaths.h"
#include "oskit/app/DeviceFacts.h"
#include "shell/qy_sdk/SDKCategory.h"

namespace {

// Hardware identifier -> marketing name; the first match wins. "iPhone 8" with its blank is the
// name the operator's server has always been sent for that identifier.
constexpr std::pair<std::string_view, std::string_view> kModelNames[] = {
    {"iPhone1,1", "iPhone2G"},     {"iPhone1,2", "iPhone3G"},      {"iPhone2,1", "iPhone3GS"},
    {"iPhone3,1", "iPhone4"},      {"iPhone3,2", "iPhone4"},       {"iPhone3,3", "iPhone4"},
    {"iPhone4,1", "iPhone4S"},     {"iPhone5,1", "iPhone5"},       {"iPhone5,2", "iPhone5"},
    {"iPhone5,3", "iPhone5c"},     {"iPhone5,4", "iPhone5c"},      {"iPhone6,1", "iPhone5s"},
    {"iPhone6,2", "iPhone5s"},     {"iPhone7,1", "iPhone6_Plus"},  {"iPhone7,2", "iPhone6"},
    {"iPhone8,1", "iPhone6s"},     {"iPhone8,2", "iPhone6s_Plus"}, {"iPhone8,4", "iPhoneSE"},
    {"iPhone9,1", "iPhone7"},      {"iPhone9,2", "iPhone7_Plus"},  {"iPhone10,1", "iPhone8"},
    {"iPhone10,4", "iPhone 8"},    {"iPhone10,2", "iPhone8_Plus"}, {"iPhone10,5", "iPhone8_Plus"},
    {"iPhone10,3", "iPhoneX"},     {"iPhone10,6", "iPhoneX"},      {"iPod1,1", "iPodTouch1G"},
    {"iPod2,1", "iPodTouch2G"},    {"iPod3,1", "iPodTouch3G"},     {"iPod4,1", "iPodTouch4G"},
    {"iPod5,1", "iPodTouch5G"},    {"iPad1,1", "iPad1G"},          {"iPad2,1", "iPad2"},
    {"iPad2,2", "iPad2"},          {"iPad2,3", "iPad2"},           {"iPad2,4", "iPad2"},
    {"iPad2,5", "iPadMini1G"},     {"iPad2,6", "iPadMini1G"},      {"iPad2,7", "iPadMini1G"},
    {"iPad3,1", "iPad3"},          {"iPad3,2", "iPad3"},           {"iPad3,3", "iPad3"},
    {"iPad3,4", "iPad4"},          {"iPad3,5", "iPad4"},           {"iPad3,6", "iPad4"},
    {"iPad4,1", "iPadAir"},        {"iPad4,2", "iPadAir"},         {"iPad4,3", "iPadAir"},
    {"iPad4,4", "iPadMini2G"},     {"iPad4,5", "iPadMini2G"},      {"iPad4,6", "iPadMini2G"},
    {"iPad4,7", "iPadMini3"},      {"iPad4,8", "iPadMini3"},       {"iPad4,9", "iPadMini3"},
    {"iPad5,1", "iPaMini4"},       {"iPad5,2", "iPadMini4"},       {"iPad5,3", "iPadAir2"},
    {"iPad5,4", "iPadAir2"},       {"iPad6,3", "iPadPro9.7"},      {"iPad6,4", "iPadPro9.7"},
    {"iPad6,7", "iPadPro12.9"},    {"iPad6,8", "iPadPro12.9"},     {"i386", "iPhoneSimulator"},
    {"x86_64", "iPhoneSimulator"},
};
static_assert(std::size(kModelNames) == 64);

// Size of the file system holding `path` in bytes; 0 when it cannot be asked.
std::uint64_t fileSystemBytes(const std::string& path) {
    struct statvfs facts {};
    if (path.empty() || ::statvfs(path.c_str(), &facts) != 0) {
        return 0;
    }
    const std::uint64_t blockSize = facts.f_frsize ? facts.f_frsize : facts.f_bsize;
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(blockSize, static_cast<std::uint64_t>(facts.f_blocks), &bytes)) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return bytes;
}

}  // namespace

std::string SDKCategory::iphoneTypeForMachine(const std::string& machine) {
    for (const auto& [identifier, name] : kModelNames) {
        if (identifier == machine) {
            return std::string(name);
        }
    }
    return machine;
}

std::string SDKCategory::iphoneType() {
    return iphoneTypeForMachine(oskit::DeviceFacts::current().model);
}

std::string SDKCategory::totalDiskSpaceInBytes() {
    // The root file system and the one holding the application's data stand for the system and
    // data volumes of a phone.
    std::uint64_t total = 0;
    for (const std::string& path : {std::string("/"), oskit::AppPaths::dataDirectory()}) {
        if (__builtin_add_overflow(total, fileSystemBytes(path), &total)) {
            total = std::numeric_limits<std::uint64_t>::max();
        }
    }
    return humanReadableStringFromBytes(total);
}
