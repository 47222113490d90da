#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavix {

class GLRenderBuffer;
class ProgramCache;
struct ProgramRecord;
class WebGLContext;

// The clip rectangles the executor has open, per target, in the order they were pushed. A
// rectangle whose edges lie on whole pixels clips through the stencil; one that is turned, scaled
// or off the pixel grid clips by coverage, as the 2D canvas's clips do: every draw under it
// multiplies its colour by the part of each pixel the rectangles cover, so the edges cover pixels
// in part. The draws' programs get a variant that works the coverage out (no off-screen pass,
// nothing waits for the GL). Main thread, with the renderer's context current.
class CoverageClips {
public:
    // Corners of a clip rectangle in target units (y down), in order round it.
    using Corners = std::array<float, 8>;
    // Coverage clips a draw multiplies in, the innermost; any around them beyond these clip only
    // through the scissor box they all reach.
    static constexpr size_t kMostApplied = 8;

    CoverageClips(WebGLContext& context, ProgramCache& programs) : m_context(context), m_programs(programs) {}

    // Whether the rectangle covers every pixel wholly or not at all (axis-aligned on whole units).
    static bool onPixelGrid(const Corners& corners);

    // A clip through the stencil pushed on `target` (null: the screen); returns its stencil depth
    // (the stencil clips below it).
    int32_t pushStencil(const GLRenderBuffer* target);
    // A clip by coverage pushed on `target`: `corners` in target units, which the viewport
    // (window pixels x, y, width, height, rows up from the bottom) shows at `width` x `height`
    // units.
    void pushCoverage(const GLRenderBuffer* target, const Corners& corners,
                      const std::array<int, 4>& viewport, float width, float height);
    // Pops the last clip of `target`. Returns whether it was a stencil one, with `depth` the
    // stencil clips left below it; false for a coverage one or none.
    bool popStencil(const GLRenderBuffer* target, int32_t& depth);
    bool hasStencilClip(const GLRenderBuffer* target) const;
    // Whether draws on `target` are clipped by coverage.
    bool clipsDraws(const GLRenderBuffer* target) const;
    // The box of whole units (x, y, width, height, rows up from the bottom of a target `height`
    // units high) that the coverage clips of `target` reach; false when it has none.
    bool reach(const GLRenderBuffer* target, float height, std::array<int, 4>& box) const;
    // A target made afresh (its clips gone) or the end of a recording.
    void forget(const GLRenderBuffer* target);
    void clear();

    // The program that draws like `base` clipped by the coverage clips of `target`: `base` itself
    // when there are none.
    ProgramRecord& programFor(ProgramRecord& base, const GLRenderBuffer* target);
    // Sets the clips of `target` on `program` (current, from programFor) unless it holds them;
    // `keepOutside`: the blend keeps the target only where the source is opaque (ZERO, SRC_ALPHA),
    // so an uncovered pixel is given an opaque white source.
    void setUniforms(ProgramRecord& program, const GLRenderBuffer* target, bool keepOutside);
    void forgetUniforms();

private:
    struct Clip {
        bool coverage = false;
        // In window pixels: per pair of sides the unit normal across them (two vec2), then the
        // centre with the half distances between the sides.
        std::array<float, 4> axes{};
        std::array<float, 4> centre{};
        // Window position of the target's origin and window pixels per unit along x and y.
        std::array<float, 4> units{};
        // Bounds in target units: left, top, right, bottom.
        std::array<float, 4> bounds{};
    };
    // What a clipped program holds.
    struct Held {
        uint64_t serial = 0;
        const GLRenderBuffer* target = nullptr;
        bool keepOutside = false;
    };

    static Clip clipOf(const Corners& corners);
    // The sources of `base` clipped by `clips` coverage clips; false when it has no main to wrap.
    static bool clippedSources(const ProgramRecord& base, size_t clips, std::string& vertex,
                               std::string& fragment);
    size_t coverageCount(const GLRenderBuffer* target) const;

    WebGLContext& m_context;
    ProgramCache& m_programs;
    std::unordered_map<const GLRenderBuffer*, std::vector<Clip>> m_targets;
    // Changes with every push and pop.
    uint64_t m_serial = 1;
    // By base program and number of clips.
    std::map<std::pair<const ProgramRecord*, size_t>, ProgramRecord*> m_variants;
    std::unordered_map<const ProgramRecord*, Held> m_held;
};

}  // namespace tavix
