#include "runtime/render/displaylist/renderer/ShaderTable.h"

namespace tavix {

namespace {

const char* const kVertexShader = R"(attribute vec2 aVertexPosition;
attribute vec2 aTextureCoord;
attribute vec4 aColor;
uniform vec2 projectionVector;
varying vec2 vTextureCoord;
varying vec4 vColor;
void main() {
    gl_Position = vec4(aVertexPosition / projectionVector + vec2(-1.0, 1.0), 0.0, 1.0);
    vTextureCoord = aTextureCoord;
    vColor = aColor;
}
)";

// The same placement without the vertex colour.
const char* const kPlainVertexShader = R"(attribute vec2 aVertexPosition;
attribute vec2 aTextureCoord;
uniform vec2 projectionVector;
varying vec2 vTextureCoord;
void main() {
    gl_Position = vec4(aVertexPosition / projectionVector + vec2(-1.0, 1.0), 0.0, 1.0);
    vTextureCoord = aTextureCoord;
}
)";

const char* const kTexture = R"(precision lowp float;
varying vec2 vTextureCoord;
varying vec4 vColor;
uniform sampler2D uSampler;
void main() {
    gl_FragColor = texture2D(uSampler, vTextureCoord) * vColor;
}
)";

const char* const kTexturePlain = R"(precision lowp float;
varying vec2 vTextureCoord;
uniform sampler2D uSampler;
void main() {
    gl_FragColor = texture2D(uSampler, vTextureCoord);
}
)";

// The colour, straight alpha, as a row vector times the matrix, plus the offset.
const char* const kColorTransform = R"(precision mediump float;
varying vec2 vTextureCoord;
varying vec4 vColor;
uniform sampler2D uSampler;
uniform mat4 matrix;
uniform vec4 colorAdd;
void main() {
    vec4 texColor = texture2D(uSampler, vTextureCoord);
    if (texColor.a > 0.0) {
        texColor = vec4(texColor.rgb / texColor.a, texColor.a);
    }
    vec4 c = clamp(texColor * matrix + colorAdd, 0.0, 1.0);
    gl_FragColor = vColor * vec4(c.rgb * c.a, c.a);
}
)";

// Eleven samples along "blur" (pixels), averaged: one axis per pass.
const char* const kBlur = R"(precision mediump float;
varying vec2 vTextureCoord;
varying vec4 vColor;
uniform sampler2D uSampler;
uniform vec2 blur;
uniform vec2 uTextureSize;
void main() {
    const int sampleRadius = 5;
    vec2 step = blur / uTextureSize / float(sampleRadius);
    vec4 sum = vec4(0.0);
    for (int i = -sampleRadius; i <= sampleRadius; i++) {
        sum += texture2D(uSampler, vTextureCoord + float(i) * step);
    }
    gl_FragColor = sum / float(2 * sampleRadius + 1);
}
)";

// Outer and inner glow, and the drop shadow (a glow moved by dist along angle): the alpha around
// each pixel, sampled along twelve directions in seven steps weighted towards the pixel.
const char* const kGlow = R"(precision highp float;
varying vec2 vTextureCoord;
varying vec4 vColor;
uniform sampler2D uSampler;
uniform vec2 uTextureSize;
uniform float dist;
uniform float angle;
uniform vec4 color;
uniform float alpha;
uniform float blurX;
uniform float blurY;
uniform float strength;
uniform float inner;
uniform float knockout;
uniform float hideObject;

float random(vec3 scale, float seed) {
    return fract(sin(dot(gl_FragCoord.xyz + seed, scale)) * 43758.5453 + seed);
}

void main() {
    const float PI = 3.141592653589793;
    const int directions = 12;
    const int steps = 7;
    vec2 px = vec2(1.0) / uTextureSize;
    vec2 shift = vec2(dist * cos(angle) * px.x, -dist * sin(angle) * px.y);
    vec2 stepSize = vec2(blurX * px.x, blurY * px.y) / float(steps);
    float start = 2.0 * PI / float(directions) * random(vec3(12.9898, 78.233, 151.7182), 0.0);
    float totalAlpha = 0.0;
    float maxTotalAlpha = 0.0;
    for (int d = 0; d < directions; d++) {
        float a = start + 2.0 * PI / float(directions) * float(d);
        vec2 direction = vec2(cos(a), sin(a)) * stepSize;
        for (int i = 1; i <= steps; i++) {
            float weight = float(steps - i);
            vec4 tap = texture2D(uSampler, vTextureCoord + direction * float(i) - shift);
            totalAlpha += weight * tap.a;
            maxTotalAlpha += weight;
        }
    }
    vec4 own = texture2D(uSampler, vTextureCoord);
    own.a = max(own.a, 0.0001);
    own.rgb /= own.a;
    float outer = (totalAlpha / maxTotalAlpha) * strength * alpha * (1.0 - inner) *
                  max(min(hideObject, knockout), 1.0 - own.a);
    float innerGlow = ((maxTotalAlpha - totalAlpha) / maxTotalAlpha) * strength * alpha * inner * own.a;
    own.a = max(own.a * knockout * (1.0 - hideObject), 0.0001);
    vec3 rgb = mix(mix(own.rgb, color.rgb, innerGlow / (innerGlow + own.a)), color.rgb,
                   outer / (innerGlow + own.a + outer));
    float resultAlpha = min(own.a + outer + innerGlow, 1.0);
    gl_FragColor = vec4(rgb * resultAlpha, resultAlpha);
}
)";

// Compressed textures carry no alpha: it comes from a second texture's red channel.
const char* const kEtcAlpha = R"(precision lowp float;
varying vec2 vTextureCoord;
varying vec4 vColor;
uniform sampler2D uSampler;
uniform sampler2D uSamplerAlphaMask;
void main() {
    float alpha = texture2D(uSamplerAlphaMask, vTextureCoord).r;
    if (alpha < 0.0039) {
        discard;
    }
    gl_FragColor = vec4(texture2D(uSampler, vTextureCoord).rgb * alpha, alpha) * vColor;
}
)";

const char* const kColorTransformEtcAlpha = R"(precision mediump float;
varying vec2 vTextureCoord;
varying vec4 vColor;
uniform sampler2D uSampler;
uniform sampler2D uSamplerAlphaMask;
uniform mat4 matrix;
uniform vec4 colorAdd;
void main() {
    float alpha = texture2D(uSamplerAlphaMask, vTextureCoord).r;
    if (alpha < 0.0039) {
        discard;
    }
    vec4 texColor = vec4(texture2D(uSampler, vTextureCoord).rgb, alpha);
    vec4 c = clamp(texColor * matrix + colorAdd, 0.0, 1.0);
    gl_FragColor = vec4(c.rgb * alpha, alpha) * vColor;
}
)";

const char* const kPrimitive = R"(precision lowp float;
varying vec2 vTextureCoord;
varying vec4 vColor;
void main() {
    gl_FragColor = vColor;
}
)";

// A point of "aPointSize" pixels centred on its position.
const char* const kPointVertexShader = R"(attribute vec2 aVertexPosition;
attribute float aPointSize;
attribute vec4 aTextureRect;
attribute vec4 aColor;
uniform vec2 projectionVector;
varying vec4 vTextureRect;
varying vec4 vColor;
void main() {
    gl_Position = vec4(aVertexPosition / projectionVector + vec2(-1.0, 1.0), 0.0, 1.0);
    gl_PointSize = aPointSize;
    vTextureRect = aTextureRect;
    vColor = aColor;
}
)";

// Texture coordinates need more than lowp's range of steps across a large texture.
const char* const kPointTexture = R"(precision mediump float;
varying vec4 vTextureRect;
varying vec4 vColor;
uniform sampler2D uSampler;
void main() {
    gl_FragColor = texture2D(uSampler, vTextureRect.xy + gl_PointCoord * vTextureRect.zw) * vColor;
}
)";

// Points of one look are placed in the texture by the pixel's window position (gl_FragCoord) and
// the point's bottom left corner there, not by gl_PointCoord: llvmpipe then sets up nothing per
// point but its position. The corner travels in the position's depth: x and y modulo the size,
// each in 4096ths of it (the depth's 24 bits, exact through to gl_FragCoord.z). A corner on whole
// pixels comes back exactly, and the pixel's place in the point (its own position modulo the size,
// less the corner's) then is exact, as every step after it. Between pixels a corner moves by up to
// 1/8192 of the size (1/512 of a pixel at most): a colour moves by a rounding, as it did before.
// The depth test is never on for the display list's draws.
const char* const kPointSharedVertexShader = R"(attribute vec2 aVertexPosition;
uniform float uPointSize;
uniform vec2 projectionVector;
void main() {
    vec2 corner = vec2(aVertexPosition.x, -2.0 * projectionVector.y - aVertexPosition.y) - 0.5 * uPointSize;
    vec2 part = floor((corner / uPointSize - floor(corner / uPointSize)) * 4096.0 + 0.5);
    part -= 4096.0 * step(4096.0, part);
    gl_Position = vec4(aVertexPosition / projectionVector + vec2(-1.0, 1.0),
                       (part.x * 4096.0 + part.y) / 8388608.0 - 1.0, 1.0);
    gl_PointSize = uPointSize;
}
)";

// Window positions and the corners need more than mediump's range (an operation on gl_FragCoord
// alone is mediump whatever the default, which llvmpipe works out in half floats: it is copied
// first). "uTexture" holds the texture coordinates at the corner and their steps per window pixel
// right and up; "uPointSpan" is the point's size.
const char* const kPointTextureShared = R"(#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform vec4 uTexture;
uniform float uPointSpan;
uniform sampler2D uSampler;
void main() {
    vec4 place = gl_FragCoord;
    float parts = place.z * 4096.0;
    vec2 corner = vec2(floor(parts), fract(parts) * 4096.0) * (uPointSpan / 4096.0);
    vec2 across = mod(place.xy, uPointSpan) - corner;
    across += uPointSpan * step(across, vec2(0.0));
    gl_FragColor = texture2D(uSampler, uTexture.xy + across * uTexture.zw);
}
)";

const ShaderSource kSources[ShaderSlotCount] = {
    {"texture", kVertexShader, kTexture},
    {"colorTransform", kVertexShader, kColorTransform},
    {"blur", kVertexShader, kBlur},
    {"glow", kVertexShader, kGlow},
    {"etc_alpha", kVertexShader, kEtcAlpha},
    {"colorTransform_etc_alpha", kVertexShader, kColorTransformEtcAlpha},
    {"primitive", kVertexShader, kPrimitive},
    {"texture_plain", kPlainVertexShader, kTexturePlain},
    {"point_texture", kPointVertexShader, kPointTexture},
    {"point_texture_shared", kPointSharedVertexShader, kPointTextureShared},
};

}  // namespace

const ShaderSource& shaderSource(ShaderSlot slot) {
    return kSources[slot];
}

}  // namespace tavix
