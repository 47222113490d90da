/*
 * A `RenderParams` back end that records each call in public vectors and counters instead of
 * drawing, so tests can check geometry, paints and texture handling without GL. Fill, stroke,
 * clip, text and image calls each become a `Draw` holding copies of the path cache. Texture ids
 * count up from 1 and their pixels are kept. `RecordingRenderer` moves one into a new
 * `VectorContext`, keeps a raw pointer for inspection and opens a 400 × 300 frame at scale 1.
 */
#pragma once

#include <memory>
#include <vector>

#include "runtime/render/vector/RenderParams.h"
#include "runtime/render/vector/VectorContext.h"

namespace tavix::vectortest {

// A back end that keeps what the renderer hands it, for checking geometry without GL.
class RecordingBackend final : public RenderParams {
public:
    // A snapshot of one call: its paint, composite state, stroke width, and copies of the cache's
    // paths, points, vertices and bounds.
    struct Draw {
        enum Kind { Fill, Stroke, Clip, Text, Image } kind;
        VectorPaint paint;
        CompositeState composite;
        float strokeWidth = 0;
        std::vector<FlatPath> paths;
        std::vector<PathPoint> points;
        std::vector<Vertex> vertices;
        float bounds[4] = {0, 0, 0, 0};
    };

    bool antialias = true;
    std::vector<Draw> draws;
    std::vector<int> createdTextures;
    std::vector<int> deletedTextures;
    // One pixel copy per createTexture, in the same order as createdTextures, each width × height
    // × 4 bytes.
    std::vector<std::vector<uint8_t>> textureData;
    int flushes = 0;
    int resetClips = 0;
    std::vector<int> deletedAtFlush;  // textures deleted before each flush

    bool edgeAntialias() const override { return antialias; }
    bool create() override { return true; }
    // Ids start at 1, so 0 never names a texture. The format and flag arguments are ignored, and
    // `data` must hold at least width × height × 4 bytes.
    int createTexture(int, int width, int height, int, const uint8_t* data) override {
        createdTextures.push_back(++m_lastId);
        textureData.emplace_back(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        return m_lastId;
    }
    bool deleteTexture(int image) override {
        deletedTextures.push_back(image);
        return true;
    }
    bool updateTexture(int, int, int, int, int, const uint8_t*) override { return true; }
    // Always reports failure with a zero size.
    bool getTextureSize(int, int& width, int& height) override {
        width = height = 0;
        return false;
    }
    void viewport(float, float) override {}
    void cancel() override {}
    void flush(bool) override {
        ++flushes;
        // Stores the delete count at this flush, so a test can tell whether deletions came before
        // or after it.
        deletedAtFlush.push_back(static_cast<int>(deletedTextures.size()));
    }
    void fill(const VectorPaint& paint, const CompositeState& composite, const ScissorState&, float,
              const PathCache& cache) override {
        record(Draw::Fill, paint, composite, 0, cache);
    }
    void stroke(const VectorPaint& paint, const CompositeState& composite, const ScissorState&, float,
                float strokeWidth, const PathCache& cache) override {
        record(Draw::Stroke, paint, composite, strokeWidth, cache);
    }
    void clip(const CompositeState& composite, const PathCache& cache, bool) override {
        record(Draw::Clip, VectorPaint(), composite, 0, cache);
    }
    void resetClip() override { ++resetClips; }
    void text(std::unique_ptr<QueuedDrawCommand>, const CompositeState& composite, const VectorPaint& paint,
              const ScissorState&) override {
        // Text and image commands are dropped; only the paint and composite are recorded, with an
        // empty cache.
        record(Draw::Text, paint, composite, 0, PathCache());
    }
    void image(std::unique_ptr<QueuedDrawCommand>, const CompositeState& composite, const VectorPaint& paint,
               const ScissorState&) override {
        record(Draw::Image, paint, composite, 0, PathCache());
    }

private:
    void record(Draw::Kind kind, const VectorPaint& paint, const CompositeState& composite, float width,
                const PathCache& cache) {
        // Draw holds the vectors by value, so the record keeps the geometry as it was at this call
        // even when the context reuses its cache.
        Draw draw{kind, paint, composite, width, cache.paths, cache.points, cache.vertices};
        std::copy(cache.bounds, cache.bounds + 4, draw.bounds);
        draws.push_back(draw);
    }
    int m_lastId = 0;
};

// A vector context over a recording back end, in an open 400 x 300 frame.
struct RecordingRenderer {
    // Points into the back end that `context` owns; valid only while `context` lives.
    RecordingBackend* backend = nullptr;
    std::unique_ptr<VectorContext> context;

    explicit RecordingRenderer(bool antialias = true) {
        auto owned = std::make_unique<RecordingBackend>();
        owned->antialias = antialias;
        backend = owned.get();
        context = VectorContext::create(std::move(owned));
        // Opens a frame so tests can draw straight away.
        context->beginFrame(400, 300, 1);
    }
    // Forwards `->` to the context, so `r->save()` calls the context while `r.backend` reaches the
    // recorder.
    VectorContext* operator->() { return context.get(); }
};

}  // namespace tavix::vectortest
