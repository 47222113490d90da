#include "tools/platform-tool/PlatformTool.h"

#include <iostream>

int main(int argc, char** argv) {
    // Passes every argument except the program name, along with the standard streams.
    return runPlatformTool(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
