/*
 * Renders a time in local time with strftime, empty when strftime writes nothing.
 */
#include "tools/tavix-demo-servers/DemoDates.h"

namespace tavix::demo {

std::string demoTimeText(std::time_t time, const char* format) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[64];
    return std::strftime(text, sizeof text, format, &local) ? std::string(text) : std::string();
}

}  // namespace tavix::demo
