/*
 * Maps a hardware machine identifier to a readable model name through a small ordered table,
 * falling back to the identifier itself.
 */
#include "platform_sdk/core/DeveicePlatform.h"

#include "oskit/app/DeviceFacts.h"

std::string DeveicePlatform::platform() {
    return platformForMachine(oskit::DeviceFacts::current().model);
}

std::string DeveicePlatform::platformForMachine(const std::string& machine) {
    // A prefix row matches any identifier starting with its text, so "iPhone3,2" gives "iPhone 4".
    // Other rows need an exact match.
    const struct {
        const char* identifier;
        bool prefix;
        const char* name;
    } rows[] = {
        {"iPhone3", true, "iPhone 4"},     {"iPhone4,1", false, "iPhone 4S"},  {"iPhone5,1", false, "iPhone 5"},
        {"iPhone5,2", false, "iPhone 5"},  {"iPhone5,3", false, "iPhone 5C"},  {"iPhone5,4", false, "iPhone 5C"},
        {"iPhone6", true, "iPhone 5S"},    {"iPhone7,1", false, "iPhone 6 Plus"}, {"iPhone7,2", false, "iPhone 6"},
        {"i386", false, "Simulator"},      {"x86_64", false, "Simulator"},
    };
    // Rows are tried in order and the first match wins. "iPhone6,2" hits the "iPhone6" prefix row,
    // "iPhone7,1" matches exactly, and "iPhone9,1" falls through unchanged.
    for (const auto& row : rows) {
        // rfind from position 0 returning 0 means the identifier starts with the row's text.
        if (row.prefix ? machine.rfind(row.identifier, 0) == 0 : machine == row.identifier) {
            return row.name;
        }
    }
    return machine;
}
