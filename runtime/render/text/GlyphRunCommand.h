#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/render/text/GlyphAtlas.h"
#include "runtime/render/vector/RenderParams.h"
#include "runtime/render/vector/Transform2D.h"

namespace tavix {

class Font;

// fillText lines drawn from the glyph atlas: a quad a glyph, its coverage tinted by the call's
// colour. Lines queued one after another in one paint merge into one command, drawn with one call
// for each run of glyphs on one atlas page. The atlas stays as it is while the command lives.
class GlyphRunCommand final : public QueuedDrawCommand {
public:
    // The command for one line placed as TextDrawCommand places it, or null when the line must be
    // drawn whole (a glyph the atlas cannot keep, a missing character's box).
    static std::unique_ptr<GlyphRunCommand> make(Font& font, const std::string& text, float x, float y,
                                                 const Transform2D& matrix, int32_t align, int32_t baseline,
                                                 float scale);

    void draw(QuadTarget& target) override;
    bool merge(QueuedDrawCommand& next) override;
    bool tinted() const override { return true; }
    // Quads that map their texels one to one onto pixels, as untransformed text's do.
    bool drawInto(SoftwareLayer& layer, const VectorColor& colour) override;
    size_t vertexCount() const override { return m_corners.size(); }

    size_t quadCount() const { return m_corners.size() / 4; }

private:
    struct Run {
        int page;
        size_t quads;
    };
    void addQuad(int page, const Vertex (&corners)[4]);

    GlyphAtlas::Hold m_hold;
    std::vector<Run> m_runs;
    std::vector<Vertex> m_corners;  // four a quad, run after run
};

}  // namespace tavix
