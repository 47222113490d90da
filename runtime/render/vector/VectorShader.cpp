/*
 * Builds the GL programs of the vector renderer from one GLSL source specialised by preprocessor
 * defines. VectorShader::build puts the version header and a block of #define lines before a
 * shared vertex body and an assembled fragment source, then compiles, links and looks up uniform
 * locations. VectorShaderSet turns a FragmentRecord into an integer key: the low four bits are the
 * shader type and each higher bit adds one define. It builds one program per key on first use and
 * caches it. Blend-layer programs are cached apart, one per mode, and sets are shared per GL
 * context and edge-antialias flag.
 */
#include "runtime/render/vector/VectorShader.h"

#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/vector/BlendModes.h"
#include "runtime/render/vector/FillCorners.h"
#include "runtime/render/vector/PolygonCoverage.h"
#include "runtime/render/vector/RectangleCoverage.h"

namespace tavix {

namespace {

// #version has to be the first line of each source, so the header comes before the options;
// UNIFORMARRAY_SIZE 11 matches FragmentRecord::kVectors, the eleven vec4 the frag array receives.
constexpr const char* kHeader = "#version 100\n#define UNIFORMARRAY_SIZE 11\n\n";

// Canvas pixels map straight onto framebuffer pixels: canvas row 0 is framebuffer row 0 unless
// flipY is set.
constexpr const char* kVertexBody = R"(
uniform vec2 viewSize;
uniform int flipY;
attribute vec2 vertex;
attribute vec2 tcoord;
varying vec2 ftcoord;
varying vec2 fpos;
#if SHADER_TYPE == 10 || defined(BOX)
attribute vec2 halfSize;
varying vec2 fhalf;
#endif
#ifdef CORNER
attribute vec4 cornerSides;
varying vec4 fsides;
#endif
void main(void) {
    ftcoord = tcoord;
#if SHADER_TYPE == 10 || defined(BOX)
    fhalf = halfSize;
#endif
#ifdef CORNER
    fsides = cornerSides;
#endif
    fpos = vertex;
    float y = 2.0 * vertex.y / viewSize.y - 1.0;
    if (flipY > 0) {
        y = -y;
    }
    gl_Position = vec4(2.0 * vertex.x / viewSize.x - 1.0, y, 0.0, 1.0);
}
)";

// Opens the fragment source because an #extension directive has to come before any code. Only the
// disc (type 8) calls dFdx and dFdy, so only it asks for derivatives. Devices without high
// fragment precision fall back to mediump.
constexpr const char* kFragmentPrologue = R"(
#if SHADER_TYPE == 8
#extension GL_OES_standard_derivatives : enable
#endif
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
)";

// Follows the prologue and the rectangle and polygon coverage functions.
constexpr const char* kFragmentBody = R"(
uniform vec4 frag[UNIFORMARRAY_SIZE];
uniform sampler2D tex;
#if SHADER_TYPE == 11 || SHADER_TYPE == 12 || SHADER_TYPE == 13
uniform sampler2D paintTex;
#endif
varying vec2 ftcoord;
varying vec2 fpos;
#if SHADER_TYPE == 10 || defined(BOX)
varying vec2 fhalf;
#endif
#ifdef CORNER
varying vec4 fsides;
#endif
#define scissorMat mat3(frag[0].xyz, frag[1].xyz, frag[2].xyz)
#define paintMat mat3(frag[3].xyz, frag[4].xyz, frag[5].xyz)
#define innerCol frag[6]
#define outerCol frag[7]
#define scissorExt frag[8].xy
#define scissorScale frag[8].zw
#define extent frag[9].xy
#define radius frag[9].z
#define feather frag[9].w
#define strokeMult frag[10].x
#define strokeThr frag[10].y
#define texType int(frag[10].z)

// Signed distance to a rectangle of half size ext with corners rounded by rad.
float sdroundrect(vec2 pt, vec2 ext, float rad) {
    vec2 ext2 = ext - vec2(rad, rad);
    vec2 d = abs(pt) - ext2;
    return min(max(d.x, d.y), 0.0) + length(max(d, 0.0)) - rad;
}

float scissorMask(vec2 p) {
    vec2 sc = abs((scissorMat * vec3(p, 1.0)).xy) - scissorExt;
    sc = vec2(0.5, 0.5) - sc * scissorScale;
    return clamp(sc.x, 0.0, 1.0) * clamp(sc.y, 0.0, 1.0);
}

// Coverage across a stroke or fringe, and along a butt cap's anti-aliased end; of a painted
// rectangle or thin polygon, the part of the pixel inside it (ftcoord: the pixel's centre); of a
// fill's corner patch, the part inside the corner (ftcoord: the centre from the corner's point).
float strokeMask() {
#ifdef BOX
    return rectangleCoverage(ftcoord, fhalf);
#elif defined(POLY)
    return polygonCoverage(ftcoord);
#elif defined(CORNER)
    return cornerCoverage(ftcoord, fsides);
#elif defined(EDGE_AA)
    return min(1.0, (1.0 - abs(ftcoord.x * 2.0 - 1.0)) * strokeMult) * min(1.0, ftcoord.y);
#else
    return 1.0;
#endif
}

// Texture type 1 holds straight alpha, 2 one channel.
vec4 texelOf(sampler2D from, vec2 at) {
    vec4 color = texture2D(from, at);
    if (texType == 1) {
        color = vec4(color.xyz * color.w, color.w);
    }
    if (texType == 2) {
        color = vec4(color.x);
    }
    return color;
}

vec4 texel(vec2 at) {
    return texelOf(tex, at);
}

// One program per shader type (and with or without the scissor and the stroke threshold's
// discard), so no fragment pays for the branches of the others. Type 7 is type 0 for a plain
// colour, whose two colours are one; type 8 a disc; type 9 coverage (glyphs) tinted by the colour;
// type 10 a rectangle; types 11 and 12 coverage (text) painted with a gradient, as types 1 and 4
// paint a path, the gradient's texture on a second unit; type 13 a layer blended by a blend mode
// over a copy of the canvas.
void main(void) {
#if SHADER_TYPE == 2
    gl_FragColor = vec4(1.0);
#else
#ifdef SCISSOR
    float scissor = scissorMask(fpos);
#else
    float scissor = 1.0;
#endif
#if SHADER_TYPE == 8
    // A disc of a plain colour: ftcoord is 1 on its edge, and how fast it changes across the screen
    // gives the width of a pixel there.
    float reach = length(ftcoord);
    float pixel = max(length(vec2(dFdx(reach), dFdy(reach))), 1e-6);
    gl_FragColor = innerCol * clamp((1.0 - reach) / pixel + 0.5, 0.0, 1.0) * scissor;
#elif SHADER_TYPE == 10
    // A rectangle of a plain colour: ftcoord is the distance from its centre lines and fhalf its
    // half sizes, both in pixels across its sides.
    gl_FragColor = innerCol * (rectangleCoverage(ftcoord, fhalf) * scissor);
#elif SHADER_TYPE == 13
    // The layer on the first unit and the canvas' copy on the second hold a texel for each pixel;
    // extent is their size.
    vec2 at = gl_FragCoord.xy / extent;
    gl_FragColor = blendOver(texture2D(tex, at), texture2D(paintTex, at));
#else
#ifdef NEAREST_EDGE
    // A fill's fringe runs from 1.5 fringe widths inside its edge (u = 0) to 0.5 outside (u = 1);
    // the part nearer its edge than the threshold is kept.
    if (abs(1.5 - 2.0 * ftcoord.x) >= strokeThr || ftcoord.y <= 0.0) {
        discard;
    }
#endif
    float strokeAlpha = strokeMask();
#ifdef STROKE_DISCARD
    if (strokeAlpha < strokeThr) {
        discard;
    }
#endif
#if SHADER_TYPE == 0
    vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
    float d = clamp((sdroundrect(pt, extent, radius) + feather * 0.5) / feather, 0.0, 1.0);
    gl_FragColor = mix(innerCol, outerCol, d) * strokeAlpha * scissor;
#elif SHADER_TYPE == 1
    vec2 pt = (paintMat * vec3(fpos, 1.0)).xy / extent;
    gl_FragColor = texel(pt) * innerCol * strokeAlpha * scissor;
#elif SHADER_TYPE == 3
    gl_FragColor = texel(ftcoord) * scissor * innerCol;
#elif SHADER_TYPE == 4
    vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
    float d = clamp((sdroundrect(pt, extent, radius) + feather * 0.5) / feather, 0.0, 1.0);
    gl_FragColor = texel(vec2(d, d)) * innerCol * strokeAlpha * scissor;
#elif SHADER_TYPE == 5
    gl_FragColor = texture2D(tex, ftcoord) * innerCol.a * scissor;
#elif SHADER_TYPE == 6
    gl_FragColor = texture2D(tex, ftcoord) * innerCol.a;
#elif SHADER_TYPE == 9
    gl_FragColor = innerCol * (texture2D(tex, ftcoord).x * scissor);
#elif SHADER_TYPE == 11
    vec2 pt = (paintMat * vec3(fpos, 1.0)).xy / extent;
    gl_FragColor = texelOf(paintTex, pt) * innerCol * (texture2D(tex, ftcoord).x * scissor);
#elif SHADER_TYPE == 12
    vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
    float d = clamp((sdroundrect(pt, extent, radius) + feather * 0.5) / feather, 0.0, 1.0);
    gl_FragColor = texelOf(paintTex, vec2(d, d)) * innerCol * (texture2D(tex, ftcoord).x * scissor);
#else
    gl_FragColor = innerCol * strokeAlpha * scissor;
#endif
#endif
#endif
}
)";

}  // namespace

// Each handle stays 0 until it is created, so only what build made is released here. A build that
// failed after compiling or linking still leaves its shaders and program set, and they are deleted
// here.
VectorShader::~VectorShader() {
    if (m_program) {
        GLState::deleteProgram(m_program);
    }
    if (m_vertexShader) {
        GLState::deleteShader(m_vertexShader);
    }
    if (m_fragmentShader) {
        GLState::deleteShader(m_fragmentShader);
    }
}

// Returns the shader even when it fails to compile, so the caller stores it and the destructor can
// delete it; `compiled` carries the outcome. The options sit between the header and the body so
// every #if of the body sees their defines. A null `options` adds nothing.
GLuint VectorShader::compile(GLenum type, const char* kind, const char* options, const char* body,
                             bool& compiled) {
    const GLuint shader = GLState::createShader(type);
    const std::string source = std::string(kHeader) + (options ? options : "") + body;
    GLState::shaderSource(shader, source.c_str());
    GLState::compileShader(shader);
    GLint status = 0;
    GLState::getShaderiv(shader, GL_COMPILE_STATUS, &status);
    compiled = status == GL_TRUE;
    if (!compiled) {
        logMessage(LogError, "Shader %s/%s error:\n%s\n", "shader", kind,
                   GLState::getShaderInfoLog(shader).c_str());
    }
    return shader;
}

bool VectorShader::build(const char* options) {
    bool vertexOk = false;
    bool fragmentOk = false;
    m_vertexShader = compile(GL_VERTEX_SHADER, "vert", options, kVertexBody, vertexOk);
    // Rectangle coverage is always included because type 10 and BOX both use it. The side-area
    // helper is shared by POLY and CORNER. Polygon coverage, corner coverage and the blend-mode
    // functions are each kept out by #if unless the options define them, so a program without POLY
    // compiles no polygon code. The body that calls them comes last.
    const std::string fragment = std::string(kFragmentPrologue) + kRectangleCoverageGlsl +
                                 "#if defined(POLY) || defined(CORNER)\n" + kSideAreaGlsl + "#endif\n#ifdef POLY\n" +
                                 kPolygonCoverageGlsl + "#endif\n#ifdef CORNER\n" + kCornerCoverageGlsl +
                                 "#endif\n#ifdef BLEND_MODE\n" + kBlendModeGlsl + "#endif\n" + kFragmentBody;
    m_fragmentShader = compile(GL_FRAGMENT_SHADER, "frag", options, fragment.c_str(), fragmentOk);
    // Both stages are compiled before either result is checked, so the log shows the errors of
    // both; m_program stays 0 when either fails.
    if (!vertexOk || !fragmentOk) {
        return false;
    }
    m_program = GLState::createProgram();
    GLState::attachShader(m_program, m_vertexShader);
    GLState::attachShader(m_program, m_fragmentShader);
    // Attribute locations only take effect when bound before linking. halfSize and cornerSides
    // both go to location 2, the attribute the header names for both, so the vertex layout does
    // not change from program to program.
    GLState::bindAttribLocation(m_program, 0, "vertex");
    GLState::bindAttribLocation(m_program, 1, "tcoord");
    GLState::bindAttribLocation(m_program, 2, "halfSize");
    GLState::bindAttribLocation(m_program, 2, "cornerSides");
    GLState::linkProgram(m_program);
    GLint linked = 0;
    GLState::getProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        logMessage(LogError, "Program %s error:\n%s\n", "shader",
                   GLState::getProgramInfoLog(m_program).c_str());
        return false;
    }
    // Looked up only after a successful link. Names a program does not declare give -1, which the
    // accessors pass on; examples are paintTex outside types 11 to 13 and polygon without POLY.
    m_viewSize = GLState::getUniformLocation(m_program, "viewSize");
    m_texture = GLState::getUniformLocation(m_program, "tex");
    m_paintTexture = GLState::getUniformLocation(m_program, "paintTex");
    m_fragment = GLState::getUniformLocation(m_program, "frag");
    m_flipY = GLState::getUniformLocation(m_program, "flipY");
    m_polygon = GLState::getUniformLocation(m_program, "polygon");
    m_polygonSides = GLState::getUniformLocation(m_program, "polygonSides");
    return true;
}

}  // namespace tavix

namespace tavix {

namespace {

// The type a box gradient takes when its inner and outer colours are equal. The body then
// multiplies innerCol by the masks and skips the rounded-rectangle distance.
constexpr int kPlainColour = 7;
// The low four bits hold the type (0 to 15). With every bit set the key is 15|16|32|64|128|256|512
// = 1023, so 1024 variants cover all keys.
constexpr int kTypeBits = 15;
constexpr int kDiscardBit = 16;
constexpr int kScissorBit = 32;
constexpr int kBoxBit = 64;
constexpr int kPolygonBit = 128;
constexpr int kNearestBit = 256;
constexpr int kCornerBit = 512;

}  // namespace

// Example: shaderType 64 (box coverage on a box gradient) with equal colours, strokeThreshold -1
// and the no-scissor values. 64 & 15 = 0 becomes 7, neither the discard nor the scissor bit is
// added, and the box bit gives 7 | 64 = 71.
int VectorShaderSet::variantOf(const FragmentRecord& record) {
    int type = static_cast<int>(record.shaderType) & kTypeBits;
    if (type == ShaderBoxGradient && record.innerColour == record.outerColour) {
        type = kPlainColour;
    }
    int key = type;
    // NEAREST_EDGE already discards by the threshold, so it and STROKE_DISCARD never share a key.
    // A threshold at or below -0.5 asks for no discard.
    if (static_cast<int>(record.shaderType) & ShaderNearestEdge) {
        key |= kNearestBit;
    } else if (record.strokeThreshold > -0.5f) {
        key |= kDiscardBit;
    }
    // These values mask nothing. In scissorMask the all-zero matrix gives sc = |0| - 1 = -1, then
    // 0.5 - (-1) * 1 = 1.5, clamped to 1 on both axes. The program can therefore drop the scissor.
    const bool noScissor = record.scissorExtent[0] == 1 && record.scissorExtent[1] == 1 &&
                           record.scissorScale[0] == 1 && record.scissorScale[1] == 1 &&
                           record.scissorMatrix == std::array<float, 12>{};
    if (!noScissor) {
        key |= kScissorBit;
    }
    if (static_cast<int>(record.shaderType) & ShaderBoxCoverage) {
        key |= kBoxBit;
    }
    if (static_cast<int>(record.shaderType) & ShaderPolygonCoverage) {
        key |= kPolygonBit;
    }
    if (static_cast<int>(record.shaderType) & ShaderCornerCoverage) {
        key |= kCornerBit;
    }
    return key;
}

// The flag is stored before any variant is built, because every build reads it for EDGE_AA;
// variants built earlier keep the flag they had. Building the plain-colour program at once reports
// a failing driver or source right away.
bool VectorShaderSet::build(bool edgeAntialias) {
    m_edgeAntialias = edgeAntialias;
    return variant(kPlainColour) != nullptr;
}

// A new set holds no programs and gets its edge-antialias flag only from build(), which the caller
// still has to call. Expired entries are dropped before the search, so a matching entry locks to a
// live set.
std::shared_ptr<VectorShaderSet> VectorShaderSet::sharedOn(int contextId, bool edgeAntialias) {
    struct Entry {
        int context;
        bool edgeAntialias;
        std::weak_ptr<VectorShaderSet> set;
    };
    // Context ids are never reused, so an entry left by a context that is gone matches nothing.
    static std::vector<Entry> entries;
    std::erase_if(entries, [](const Entry& entry) { return entry.set.expired(); });
    for (const Entry& entry : entries) {
        if (entry.context == contextId && entry.edgeAntialias == edgeAntialias) {
            return entry.set.lock();
        }
    }
    auto set = std::make_shared<VectorShaderSet>();
    entries.push_back({contextId, edgeAntialias, set});
    return set;
}

// Modes are numbered from 1 and indexed from 0. A failed build is remembered, so that mode returns
// null at once instead of compiling and logging on every draw. These programs get no EDGE_AA or
// SCISSOR define.
VectorShader* VectorShaderSet::blender(int mode) {
    if (mode < 1 || mode > kBlendModes || m_blenderFailed[static_cast<size_t>(mode - 1)]) {
        return nullptr;
    }
    std::unique_ptr<VectorShader>& slot = m_blenders[static_cast<size_t>(mode - 1)];
    if (!slot) {
        const std::string options =
            "#define SHADER_TYPE " + std::to_string(ShaderBlendLayer) + "\n#define BLEND_MODE " + std::to_string(mode) + "\n";
        auto shader = std::make_unique<VectorShader>();
        if (!shader->build(options.c_str())) {
            m_blenderFailed[static_cast<size_t>(mode - 1)] = true;
            return nullptr;
        }
        slot = std::move(shader);
    }
    return slot.get();
}

VectorShader* VectorShaderSet::forRecord(const FragmentRecord& record) {
    return variant(variantOf(record));
}

// Keys outside 0 to 1023 give null. A failed key is marked and not built again. A built program is
// owned by its slot, so the returned pointer lives as long as the set.
VectorShader* VectorShaderSet::variant(int key) {
    if (key < 0 || key >= kVariants || m_failed[static_cast<size_t>(key)]) {
        return nullptr;
    }
    std::unique_ptr<VectorShader>& slot = m_variants[static_cast<size_t>(key)];
    if (!slot) {
        // EDGE_AA makes strokeMask use the fringe coverage, unless a BOX, POLY or CORNER define
        // picks a coverage first.
        std::string options = m_edgeAntialias ? "#define EDGE_AA 1\n" : "";
        options += "#define SHADER_TYPE " + std::to_string(key & kTypeBits) + "\n";
        if (key & kDiscardBit) {
            options += "#define STROKE_DISCARD 1\n";
        }
        if (key & kScissorBit) {
            options += "#define SCISSOR 1\n";
        }
        if (key & kBoxBit) {
            options += "#define BOX 1\n";
        }
        if (key & kPolygonBit) {
            options += "#define POLY 1\n";
        }
        if (key & kNearestBit) {
            options += "#define NEAREST_EDGE 1\n";
        }
        if (key & kCornerBit) {
            options += "#define CORNER 1\n";
        }
        auto shader = std::make_unique<VectorShader>();
        if (!shader->build(options.c_str())) {
            m_failed[static_cast<size_t>(key)] = true;
            return nullptr;
        }
        slot = std::move(shader);
    }
    return slot.get();
}

}  // namespace tavix
