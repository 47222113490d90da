#include "runtime/render/text/GlyphRunCommand.h"

#include <cmath>

#include "runtime/render/text/Font.h"
#include "runtime/render/text/TextDrawCommand.h"
#include "runtime/render/vector/SoftwareLayer.h"

namespace tavix {

namespace {

// Whether the atlas's texels land one to one on pixel centres: the transform only moves and scales
// by the font's own scale, and the pen lands on a whole pixel.
bool texelsOnPixels(const Transform2D& matrix, float scale, const PenOrigin& pen) {
    if (matrix.a != scale || matrix.d != scale || matrix.b != 0 || matrix.c != 0) {
        return false;
    }
    float x, y;
    matrix.apply(pen.x, pen.y, x, y);
    return x == std::floor(x) && y == std::floor(y);
}

}  // namespace

std::unique_ptr<GlyphRunCommand> GlyphRunCommand::make(Font& font, const std::string& text, float x, float y,
                                                       const Transform2D& matrix, int32_t align,
                                                       int32_t baseline, float scale) {
    const ShapedText& shaped = font.shape(text);
    if (!shaped.hasGlyphs) {
        return nullptr;
    }
    // Made first, so that the atlas keeps what this line finds in it.
    auto command = std::make_unique<GlyphRunCommand>();
    const PenOrigin pen = penOrigin(font, x, y, align, baseline, shaped.advance, scale);
    GlyphAtlas& atlas = GlyphAtlas::shared();
    // A block at (left, top) pixels from the line's origin.
    auto addBlock = [&](const GlyphAtlas::Entry& entry, float left, float top) {
        constexpr float kTexel = 1.0f / GlyphAtlas::kPageSize;
        const float x0 = pen.x + left / scale;
        const float y0 = pen.y + top / scale;
        const float x1 = x0 + static_cast<float>(entry.width) / scale;
        const float y1 = y0 + static_cast<float>(entry.height) / scale;
        const float u0 = static_cast<float>(entry.x) * kTexel;
        const float v0 = static_cast<float>(entry.y) * kTexel;
        const float u1 = static_cast<float>(entry.x + entry.width) * kTexel;
        const float v1 = static_cast<float>(entry.y + entry.height) * kTexel;
        const float xs[4] = {x0, x0, x1, x1};
        const float ys[4] = {y1, y0, y1, y0};
        const float us[4] = {u0, u0, u1, u1};
        const float vs[4] = {v1, v0, v1, v0};
        Vertex corners[4];
        for (int i = 0; i < 4; ++i) {
            float px, py;
            matrix.apply(xs[i], ys[i], px, py);
            corners[i] = {px, py, us[i], vs[i]};
        }
        command->addQuad(entry.page, corners);
    };
    // A line that came before is one block: one quad where its glyphs take one each. Where texels
    // miss pixel centres, filtering the block mixes neighbouring glyphs' coverage, which glyphs
    // filtered each on its own and blended do not: there the line is a block from its first draw
    // on, so that every draw gives the same pixels.
    GlyphAtlas::Entry line;
    if (atlas.findLine(shaped.runs, !texelsOnPixels(matrix, scale, pen), line)) {
        addBlock(line, static_cast<float>(line.left), static_cast<float>(line.top));
        return command;
    }
    for (const oskit::text::GlyphRun& run : shaped.runs) {
        for (const oskit::text::PlacedGlyph& glyph : run.glyphs) {
            GlyphAtlas::Entry entry;
            if (!atlas.find(run.face, glyph.glyph, entry)) {
                return nullptr;
            }
            if (entry.page < 0) {
                continue;
            }
            // The glyph's origin on a whole pixel of the line, as a line drawn whole places it.
            addBlock(entry, std::round(glyph.x) + static_cast<float>(entry.left),
                     std::round(glyph.y) + static_cast<float>(entry.top));
        }
    }
    return command;
}

void GlyphRunCommand::addQuad(int page, const Vertex (&corners)[4]) {
    if (m_runs.empty() || m_runs.back().page != page) {
        m_runs.push_back({page, 0});
    }
    ++m_runs.back().quads;
    m_corners.insert(m_corners.end(), std::begin(corners), std::end(corners));
}

bool GlyphRunCommand::merge(QueuedDrawCommand& next) {
    auto* other = dynamic_cast<GlyphRunCommand*>(&next);
    if (!other) {
        return false;
    }
    for (const Run& run : other->m_runs) {
        if (!m_runs.empty() && m_runs.back().page == run.page) {
            m_runs.back().quads += run.quads;
        } else {
            m_runs.push_back(run);
        }
    }
    m_corners.insert(m_corners.end(), other->m_corners.begin(), other->m_corners.end());
    return true;
}

// Every quad of the command is tinted with one colour, and source-over of one colour gives the same
// result in either order where two quads overlap, so each page's quads go in one draw.
void GlyphRunCommand::draw(QuadTarget& target) {
    GlyphAtlas& atlas = GlyphAtlas::shared();
    if (m_runs.size() == 1) {
        target.drawQuads(atlas.texture(m_runs.front().page), m_corners.data(), m_runs.front().quads);
        return;
    }
    std::vector<Vertex> gathered;
    gathered.reserve(m_corners.size());
    std::vector<bool> done(m_runs.size(), false);
    for (size_t first = 0; first < m_runs.size(); ++first) {
        if (done[first]) {
            continue;
        }
        const int page = m_runs[first].page;
        gathered.clear();
        size_t quad = 0;
        for (size_t i = 0; i < m_runs.size(); ++i) {
            const Run& run = m_runs[i];
            if (!done[i] && run.page == page) {
                done[i] = true;
                gathered.insert(gathered.end(), m_corners.begin() + static_cast<std::ptrdiff_t>(quad * 4),
                                m_corners.begin() + static_cast<std::ptrdiff_t>((quad + run.quads) * 4));
            }
            quad += run.quads;
        }
        target.drawQuads(atlas.texture(page), gathered.data(), gathered.size() / 4);
    }
}

}  // namespace tavix

namespace tavix {

bool GlyphRunCommand::drawInto(SoftwareLayer& layer, const VectorColor& colour) {
    constexpr float kPage = GlyphAtlas::kPageSize;
    constexpr float kSlack = 1e-3f;
    // Corners as make() lays them: bottom-left, top-left, bottom-right, top-right.
    const auto upright = [&](const Vertex* q) {
        const float width = q[3].x - q[1].x, height = q[0].y - q[1].y;
        return q[0].x == q[1].x && q[2].x == q[3].x && q[1].y == q[3].y && q[0].y == q[2].y &&
               std::abs(width - (q[3].u - q[1].u) * kPage) < kSlack &&
               std::abs(height - (q[0].v - q[1].v) * kPage) < kSlack;
    };
    for (size_t quad = 0; quad < quadCount(); ++quad) {
        if (!upright(&m_corners[quad * 4])) {
            return false;
        }
    }
    GlyphAtlas& atlas = GlyphAtlas::shared();
    size_t quad = 0;
    for (const Run& run : m_runs) {
        const uint8_t* texels = atlas.texels(run.page);
        for (size_t i = 0; i < run.quads; ++i, ++quad) {
            const Vertex* q = &m_corners[quad * 4];
            if (!texels) {
                continue;
            }
            const int column = static_cast<int>(std::lround(q[1].u * kPage));
            const int row = static_cast<int>(std::lround(q[1].v * kPage));
            const int width = static_cast<int>(std::lround((q[3].u - q[1].u) * kPage));
            const int height = static_cast<int>(std::lround((q[0].v - q[1].v) * kPage));
            layer.blendCoverage(colour,
                                texels + static_cast<size_t>(row) * GlyphAtlas::kPageSize + static_cast<size_t>(column),
                                GlyphAtlas::kPageSize, width, height, q[1].x, q[1].y);
        }
    }
    return true;
}

}  // namespace tavix
