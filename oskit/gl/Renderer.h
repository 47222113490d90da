#pragma once

namespace oskit::gl {

// Whether a GL_RENDERER string names a driver that draws on the CPU (Mesa's llvmpipe, softpipe and
// swrast, SwiftShader): such drivers favour work done on the CPU over extra GL passes.
bool isSoftwareRenderer(const char* renderer);

}  // namespace oskit::gl
