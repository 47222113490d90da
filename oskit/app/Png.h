#pragma once

#include <string>

#include "oskit/gl/Pixels.h"

namespace oskit {

// Writes an RGBA8 image (top row first) as an 8-bit RGBA PNG. On failure returns false and, when
// `error` is given, says why.
bool writePng(const std::string& path, const gl::Image& image, std::string* error = nullptr);

// Reads a PNG of any colour type and depth as RGBA8, top row first. An empty image on failure.
gl::Image readPng(const std::string& path, std::string* error = nullptr);

}  // namespace oskit
