#pragma once

#include "oskit/gl/FramebufferBlit.h"

namespace tavix {

using oskit::gl::BlitFramebufferFunction;
using oskit::gl::framebufferBlitFunction;
using oskit::gl::kDrawFramebuffer;
using oskit::gl::kReadFramebuffer;

}  // namespace tavix
