#pragma once

#include <cstddef>

namespace tavix {

// The display list's built-in shader programs; a program's slot is its index.
enum ShaderSlot : int {
    ShaderTexture = 0,
    ShaderColorTransform = 1,
    ShaderBlur = 2,
    ShaderGlow = 3,
    ShaderEtcAlpha = 4,
    ShaderColorTransformEtcAlpha = 5,
    ShaderPrimitive = 6,
    // "texture" for draws whose every vertex is opaque white: the colour multiply is left out
    // (a multiply by exactly 1), which spares the software rasteriser a varying per pixel.
    ShaderTexturePlain = 7,
    // "texture" for a quad drawn as one GL point: its square takes the texture rectangle
    // "aTextureRect" (left, top, width, height) through gl_PointCoord.
    ShaderPointTexture = 8,
    // The same for points of one size "uPointSize" (also "uPointSpan") up to 16 and one texture
    // rectangle, all opaque white: a point is its centre alone. "uTexture" holds the texture
    // coordinates at a point's bottom left corner on the window and their steps per window pixel,
    // right and up.
    ShaderPointTextureShared = 9,
    ShaderSlotCount = 10,
};

struct ShaderSource {
    const char* name;
    const char* vertex;
    const char* fragment;
};

// Every program but the plain texture and the point ones shares one vertex shader: target pixels
// (origin top left, y down) through "projectionVector" = (width / 2, -height / 2) to clip space;
// texture coordinates and the premultiplied vertex colour pass on as "vTextureCoord" and "vColor".
const ShaderSource& shaderSource(ShaderSlot slot);

}  // namespace tavix
