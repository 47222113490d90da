#pragma once

#include <cstdint>
#include <string>

namespace tavix {

// The host's settings of the runtime, read by the front's startGame. Defaults are set by the front.
struct TavixNativeConfig {
    bool showFPS = false;
    int fpsLogTime = 0;
    bool disableNativeRender = false;
    bool enableGLBatch = false;
    bool clearCache = false;
    uint64_t loadingTimeout = 0;  // seconds
    bool transparentGameView = false;
    std::string preloadPath;
    bool useCutout = false;
};

}  // namespace tavix
