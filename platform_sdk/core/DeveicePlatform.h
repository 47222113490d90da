#pragma once

#include <string>

// The device model's name.
class DeveicePlatform {
public:
    // The name for this machine's identifier (DeviceFacts' model).
    static std::string platform();
    // The name for a machine identifier: known phone identifiers give their model name, "i386"
    // and "x86_64" give "Simulator", anything else is returned as it is.
    static std::string platformForMachine(const std::string& machine);
};
