/*
 * Tells CPU rasterising drivers apart by searching a GL_RENDERER string for known driver names; a
 * null string counts as hardware.
 */
#include "oskit/gl/Renderer.h"

#include <cstring>
#include <initializer_list>

namespace oskit::gl {

bool isSoftwareRenderer(const char* renderer) {
    if (!renderer) {
        return false;
    }
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "SwiftShader"}) {
        // A case-sensitive substring match anywhere in the string is enough.
        if (std::strstr(renderer, name)) {
            return true;
        }
    }
    return false;
}

}  // namespace oskit::gl
