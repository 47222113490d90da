#include "runtime/render/displaylist/renderer/CoverageClips.h"

#include "runtime/render/displaylist/renderer/ProgramCache.h"
#include "runtime/render/vector/RectangleCoverage.h"
#include "runtime/render/webgl/WebGLContext.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <regex>
#include <string>

namespace tavix {

namespace {

constexpr float kGridSlack = 1e-3f;

bool wholeUnit(float value) {
    return std::abs(value - std::round(value)) <= kGridSlack;
}

const std::regex& mainDeclaration() {
    static const std::regex kMain(R"(\bvoid\s+main\s*\(\s*(void\s*)?\))");
    return kMain;
}

// `source` with its main renamed unclippedMain; empty when it has none.
std::string renamedMain(const std::string& source) {
    if (!std::regex_search(source, mainDeclaration())) {
        return {};
    }
    return std::regex_replace(source, mainDeclaration(), "void unclippedMain()",
                              std::regex_constants::format_first_only);
}

// The program's own main runs first; its colour is then multiplied by the clips' coverage of the
// pixel (or, where the blend keeps the target by the source's alpha, moved towards opaque white).
// Each clip has uniforms and a line of its own: the software rasteriser runs that far faster than
// a loop over an array. `coverageOf(n)` is the GLSL of clip n's coverage.
std::string clippedFragment(const std::string& renamed, size_t clips, const std::string& declarations,
                            const std::function<std::string(const std::string&)>& coverageOf) {
    std::string body;
    for (size_t i = 0; i < clips; ++i) {
        body += "    coverage *= " + coverageOf(std::to_string(i)) + ";\n";
    }
    return renamed +
           "\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump "
           "float;\n#endif\n" +
           kRectangleCoverageGlsl + declarations +
           "uniform float uCoverageClipKeepOutside;\nvoid main() {\n    unclippedMain();\n    float coverage "
           "= 1.0;\n" +
           body + "    gl_FragColor = mix(vec4(uCoverageClipKeepOutside), gl_FragColor, coverage);\n}\n";
}

}  // namespace

// Quads: the vertex shader works out each corner's distances across the clip's sides, which vary
// linearly over the quad, so a pixel only clamps what it is given. Points (one vertex for many
// pixels) work them out from the pixel's window position.
bool CoverageClips::clippedSources(const ProgramRecord& base, size_t clips, std::string& vertex,
                                   std::string& fragment) {
    const std::string renamed = renamedMain(base.fragmentSource);
    if (renamed.empty()) {
        return false;
    }
    const std::string renamedVertex = renamedMain(base.vertexSource);
    const bool perVertex =
        !renamedVertex.empty() && base.vertexSource.find("gl_PointSize") == std::string::npos &&
        std::regex_search(base.vertexSource, std::regex(R"(\battribute\s+vec2\s+aVertexPosition\b)"));
    std::string declarations;
    if (perVertex) {
        std::string vertexDeclarations;
        std::string vertexBody;
        for (size_t i = 0; i < clips; ++i) {
            const std::string n = std::to_string(i);
            vertexDeclarations += "uniform vec4 uCoverageClipRows" + n +
                                  ";\nuniform vec2 uCoverageClipPlace" + n +
                                  ";\nvarying vec2 vCoverageAcross" + n + ";\n";
            vertexBody += "    vCoverageAcross" + n + " = vec2(dot(aVertexPosition, uCoverageClipRows" + n +
                          ".xy), dot(aVertexPosition, uCoverageClipRows" + n + ".zw)) + uCoverageClipPlace" +
                          n + ";\n";
            declarations +=
                "uniform vec2 uCoverageClipHalf" + n + ";\nvarying vec2 vCoverageAcross" + n + ";\n";
        }
        vertex = renamedVertex + "\n" + vertexDeclarations + "void main() {\n    unclippedMain();\n" +
                 vertexBody + "}\n";
        fragment = clippedFragment(renamed, clips, declarations, [](const std::string& n) {
            return "rectangleCoverage(vCoverageAcross" + n + ", uCoverageClipHalf" + n + ")";
        });
        return true;
    }
    for (size_t i = 0; i < clips; ++i) {
        const std::string n = std::to_string(i);
        declarations +=
            "uniform vec4 uCoverageClipAxes" + n + ";\nuniform vec4 uCoverageClipCentre" + n + ";\n";
    }
    vertex = base.vertexSource;
    fragment = clippedFragment(renamed, clips, declarations, [](const std::string& n) {
        return "rectangleCoverage(vec2(dot(gl_FragCoord.xy - uCoverageClipCentre" + n +
               ".xy, uCoverageClipAxes" + n + ".xy), dot(gl_FragCoord.xy - uCoverageClipCentre" + n +
               ".xy, uCoverageClipAxes" + n + ".zw)), uCoverageClipCentre" + n + ".zw)";
    });
    return true;
}

bool CoverageClips::onPixelGrid(const Corners& c) {
    for (size_t i = 0; i < 4; ++i) {
        const size_t next = (i + 1) % 4;
        const bool alongAnAxis = std::abs(c[next * 2] - c[i * 2]) <= kGridSlack ||
                                 std::abs(c[next * 2 + 1] - c[i * 2 + 1]) <= kGridSlack;
        if (!wholeUnit(c[i * 2]) || !wholeUnit(c[i * 2 + 1]) || !alongAnAxis) {
            return false;
        }
    }
    return true;
}

// The rectangle's centre, and per pair of sides the unit normal across them and the half distance
// between them: a pixel's distances across the sides are its offset from the centre along the
// normals. A rectangle without area has half sizes of 0 and covers nothing.
CoverageClips::Clip CoverageClips::clipOf(const Corners& c) {
    Clip clip;
    clip.coverage = true;
    const float ux = c[2] - c[0], uy = c[3] - c[1];
    const float vx = c[6] - c[0], vy = c[7] - c[1];
    const float lengthU = std::hypot(ux, uy);
    const float lengthV = std::hypot(vx, vy);
    const float area = std::abs(ux * vy - uy * vx);
    clip.centre[0] = (c[0] + c[2] + c[4] + c[6]) * 0.25f;
    clip.centre[1] = (c[1] + c[3] + c[5] + c[7]) * 0.25f;
    if (lengthU > 1e-6f && lengthV > 1e-6f && std::isfinite(area)) {
        clip.axes = {-vy / lengthV, vx / lengthV, -uy / lengthU, ux / lengthU};
        clip.centre[2] = area / lengthV * 0.5f;
        clip.centre[3] = area / lengthU * 0.5f;
    }
    return clip;
}

int32_t CoverageClips::pushStencil(const GLRenderBuffer* target) {
    std::vector<Clip>& clips = m_targets[target];
    const auto depth =
        std::count_if(clips.begin(), clips.end(), [](const Clip& clip) { return !clip.coverage; });
    clips.push_back(Clip{});
    return static_cast<int32_t>(depth);
}

void CoverageClips::pushCoverage(const GLRenderBuffer* target, const Corners& corners,
                                 const std::array<int, 4>& viewport, float width, float height) {
    // Target units to window pixels, as the viewport places them (rows up from the bottom).
    const float scaleX = width > 0 ? static_cast<float>(viewport[2]) / width : 1;
    const float scaleY = height > 0 ? static_cast<float>(viewport[3]) / height : 1;
    Corners window{};
    for (size_t i = 0; i < 4; ++i) {
        window[i * 2] = static_cast<float>(viewport[0]) + corners[i * 2] * scaleX;
        window[i * 2 + 1] = static_cast<float>(viewport[1]) + (height - corners[i * 2 + 1]) * scaleY;
    }
    Clip clip = clipOf(window);
    clip.units = {static_cast<float>(viewport[0]), static_cast<float>(viewport[1]) + height * scaleY, scaleX,
                  -scaleY};
    clip.bounds = {std::min({corners[0], corners[2], corners[4], corners[6]}),
                   std::min({corners[1], corners[3], corners[5], corners[7]}),
                   std::max({corners[0], corners[2], corners[4], corners[6]}),
                   std::max({corners[1], corners[3], corners[5], corners[7]})};
    m_targets[target].push_back(clip);
    ++m_serial;
}

bool CoverageClips::popStencil(const GLRenderBuffer* target, int32_t& depth) {
    const auto found = m_targets.find(target);
    if (found == m_targets.end() || found->second.empty()) {
        return false;
    }
    std::vector<Clip>& clips = found->second;
    const bool coverage = clips.back().coverage;
    clips.pop_back();
    depth = static_cast<int32_t>(
        std::count_if(clips.begin(), clips.end(), [](const Clip& clip) { return !clip.coverage; }));
    if (clips.empty()) {
        m_targets.erase(found);
    }
    if (coverage) {
        ++m_serial;
    }
    return !coverage;
}

bool CoverageClips::hasStencilClip(const GLRenderBuffer* target) const {
    const auto found = m_targets.find(target);
    return found != m_targets.end() && std::any_of(found->second.begin(), found->second.end(),
                                                   [](const Clip& clip) { return !clip.coverage; });
}

size_t CoverageClips::coverageCount(const GLRenderBuffer* target) const {
    if (m_targets.empty()) {
        return 0;
    }
    const auto found = m_targets.find(target);
    if (found == m_targets.end()) {
        return 0;
    }
    return static_cast<size_t>(std::count_if(found->second.begin(), found->second.end(),
                                             [](const Clip& clip) { return clip.coverage; }));
}

bool CoverageClips::clipsDraws(const GLRenderBuffer* target) const {
    return coverageCount(target) > 0;
}

// A pixel within a unit of a rectangle's bounds may be partly covered.
bool CoverageClips::reach(const GLRenderBuffer* target, float height, std::array<int, 4>& box) const {
    if (m_targets.empty()) {
        return false;
    }
    const auto found = m_targets.find(target);
    if (found == m_targets.end()) {
        return false;
    }
    bool any = false;
    float left = -1e9f, top = -1e9f, right = 1e9f, bottom = 1e9f;
    for (const Clip& clip : found->second) {
        if (clip.coverage) {
            any = true;
            left = std::max(left, clip.bounds[0]);
            top = std::max(top, clip.bounds[1]);
            right = std::min(right, clip.bounds[2]);
            bottom = std::min(bottom, clip.bounds[3]);
        }
    }
    if (!any) {
        return false;
    }
    // Kept within what GL takes; an empty box lets nothing through.
    const auto whole = [](float value) { return static_cast<int>(std::clamp(value, -1e7f, 1e7f)); };
    const int x0 = whole(std::floor(left) - 1);
    const int x1 = whole(std::ceil(right) + 1);
    const int y0 = whole(std::floor(height - bottom) - 1);
    const int y1 = whole(std::ceil(height - top) + 1);
    box = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    return true;
}

void CoverageClips::forget(const GLRenderBuffer* target) {
    if (m_targets.erase(target) > 0) {
        ++m_serial;
    }
}

void CoverageClips::clear() {
    if (!m_targets.empty()) {
        m_targets.clear();
        ++m_serial;
    }
}

ProgramRecord& CoverageClips::programFor(ProgramRecord& base, const GLRenderBuffer* target) {
    const size_t count = std::min(coverageCount(target), kMostApplied);
    if (count == 0) {
        return base;
    }
    ProgramRecord*& variant = m_variants[{&base, count}];
    if (!variant) {
        std::string vertex;
        std::string fragment;
        variant = clippedSources(base, count, vertex, fragment)
                      ? &m_programs.findOrCreateProgram("clipped", vertex, fragment)
                      : &base;
        // A program whose main cannot be found, or whose clipped form does not link (a filter's
        // own program with many varyings), draws unclipped rather than not at all.
        if (!variant->linked) {
            variant = &base;
        }
        m_held.erase(variant);
    }
    return *variant;
}

void CoverageClips::setUniforms(ProgramRecord& program, const GLRenderBuffer* target, bool keepOutside) {
    const size_t count = std::min(coverageCount(target), kMostApplied);
    if (count == 0) {
        return;
    }
    Held& held = m_held[&program];
    if (held.serial == m_serial && held.target == target && held.keepOutside == keepOutside) {
        return;
    }
    held = Held{m_serial, target, keepOutside};
    // The innermost clips, which narrow the most.
    std::vector<const Clip*> applied;
    const std::vector<Clip>& clips = m_targets[target];
    for (auto clip = clips.rbegin(); clip != clips.rend() && applied.size() < count; ++clip) {
        if (clip->coverage) {
            applied.push_back(&*clip);
        }
    }
    for (const ProgramRecord::Uniform& uniform : program.uniforms) {
        const UniformLocation location{uniform.location};
        const std::string& name = uniform.name;
        if (name == "uCoverageClipKeepOutside") {
            m_context.uniform1f(location, keepOutside ? 1.0f : 0.0f);
            continue;
        }
        // Names end in the clip's number, 0-7.
        if (name.size() < 2 || name.compare(0, 13, "uCoverageClip") != 0) {
            continue;
        }
        const Clip& clip = *applied[std::min<size_t>(static_cast<size_t>(name.back() - '0'), count - 1)];
        const std::string kind = name.substr(13, name.size() - 14);
        const float* n = clip.axes.data();
        const float* c = clip.centre.data();
        const float* u = clip.units.data();
        if (kind == "Axes") {
            m_context.uniform4f(location, n[0], n[1], n[2], n[3]);
        } else if (kind == "Centre") {
            m_context.uniform4f(location, c[0], c[1], c[2], c[3]);
        } else if (kind == "Half") {
            m_context.uniform2f(location, c[2], c[3]);
        } else if (kind == "Rows") {
            // Window position = (u0 + u2 x, u1 + u3 y) of a position in units: the distances
            // across the sides are linear in it.
            m_context.uniform4f(location, n[0] * u[2], n[1] * u[3], n[2] * u[2], n[3] * u[3]);
        } else if (kind == "Place") {
            const float x = u[0] - c[0];
            const float y = u[1] - c[1];
            m_context.uniform2f(location, n[0] * x + n[1] * y, n[2] * x + n[3] * y);
        }
    }
}

// A program's uniforms may have been set by others since (the cache forgets them too).
void CoverageClips::forgetUniforms() {
    m_held.clear();
}

}  // namespace tavix
