// Renderer: quads, meshes, vertex colours and render targets.
#include "runtime/render/displaylist/renderer/Renderer.h"

#include "runtime/core/Log.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/RenderBuffer.h"
#include "runtime/render/displaylist/renderer/QuadPoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavix {

// Example: alpha 0.5 and tint 0xFF8000 give a = 128. Red gives v = 128 * 255 + 128 = 32768, and
// (32768 + 128) >> 8 = 128. Green gives v = 16512, and (16512 + 64) >> 8 = 64. The result is
// 0x80804000, with each channel scaled by a / 255 and rounded.
uint32_t Renderer::vertexColour(float alpha, int32_t tint) {
    // NaN and negative alphas (a particle fading past zero) give a transparent vertex.
    const float clamped = alpha > 0 ? std::min(alpha, 1.0f) : 0.0f;
    const uint32_t a = static_cast<uint32_t>(clamped * 255 + 0.5f);
    const uint32_t rgb = static_cast<uint32_t>(tint) & 0xFFFFFF;
    // Full alpha leaves the tint unscaled, so opaque white is exactly 0xFFFFFFFF, which `tagPoint`
    // tests for.
    if (a >= 255) {
        return rgb | 0xFF000000u;
    }
    uint32_t colour = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t v = a * ((rgb >> shift) & 0xFF) + 128;
        colour |= ((v + (v >> 8)) >> 8) << shift;
    }
    return colour;
}

uint32_t Renderer::vertexColour() const {
    return vertexColour(m_state->alpha, m_state->tint);
}

// There is no bounds check here: callers make room first. The colour's bits are copied into the
// fifth float's storage.
void Renderer::writeVertex(float x, float y, float u, float v, uint32_t colour) {
    float* at = m_vertices.get() + m_vertexIndex;
    at[0] = x;
    at[1] = y;
    at[2] = u;
    at[3] = v;
    std::memcpy(at + 4, &colour, sizeof colour);
    m_vertexIndex += kFloatsPerVertex;
}

// The arrays are allocated on first use, with one tag for every quad slot the vertex array can
// hold. They are kept when tagging is switched off.
void Renderer::setPointTagging(bool on) {
    m_tagPoints = on;
    if (on && !m_pointTags) {
        m_pointTags = std::make_unique<uint32_t[]>(kQuadSlots);
        m_pointCentres = std::make_unique<float[]>(2 * kQuadSlots);
    }
}

// Worked out here from the vertices just written, which are still in the cache: the executor
// reads them back only for quads left untagged.
void Renderer::tagPoint(size_t at, uint32_t colour) {
    // Past a mesh quads no longer start on a quad's place; a frame with a mesh draws no points.
    if ((at - 1) % kFloatsPerQuad != 0) {
        return;
    }
    // Example: a quad written from at = 1 + 3 * 20 = 61 lands in slot 3.
    const size_t slot = (at - 1) / kFloatsPerQuad;
    uint32_t tag = 0;
    quadpoint::Shape shape;
    const quadpoint::Placement placement =
        colour == 0xFFFFFFFFu ? quadpoint::shapeOf(m_vertices.get() + at, shape) : quadpoint::kNoPoint;
    if (placement != quadpoint::kNoPoint && shape.size <= quadpoint::kLargestSharedPoint) {
        const PointLook look{shape.size, shape.texture[0], shape.texture[1], shape.texture[2], shape.texture[3]};
        // A look is compared only with the last one, so runs of the same look share a number,
        // while alternating looks append duplicates.
        if (m_pointLooks.empty() || !quadpoint::sameLook(look.data(), m_pointLooks.back().data())) {
            m_pointLooks.push_back(look);
        }
        // Example: the third look placed between pixels gives tag 3 * 2 + 1 = 7, and
        // `pointLook(7)` reads 7 >> 1 = 3, which is m_pointLooks[2].
        tag = static_cast<uint32_t>(m_pointLooks.size() * 2) + (placement == quadpoint::kBetweenPixels ? 1 : 0);
        m_pointCentres[2 * slot] = quadpoint::centreX(shape);
        m_pointCentres[2 * slot + 1] = quadpoint::centreY(shape);
    }
    // Writing 0 for untagged quads overwrites any tag left in this slot by an earlier recording.
    m_pointTags[slot] = tag;
}

void Renderer::drawQuad(bool rotated, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                        float dh, float textureWidth, float textureHeight) {
    // m_floatsSinceUpload starts at 1, so this opens a new range before quad 16384. The last quad
    // of a range has first vertex 16382 * 20 / 5 = 65528, and its highest index is 65531.
    if (m_floatsSinceUpload > kQuadsPerUpload * kFloatsPerQuad) {
        writeUploadPair();
    }
    // There must be room for one quad: 20 floats and 6 indices. A restart executes the full arrays
    // and resets the positions to 1.
    if (m_vertexIndex > kVertexFloats - kFloatsPerQuad || m_indexIndex > kIndexCount - 6) {
        restartRecording();
    }
    const Matrix& m = m_state->matrix;
    float tx = m.tx;
    float ty = m.ty;
    // Both offsets go through the linear part of the matrix and add to the translation, which is
    // the same as moving the quad in local units.
    if (drawOffsetX != 0 || drawOffsetY != 0) {
        tx += m.a * drawOffsetX + m.c * drawOffsetY;
        ty += m.b * drawOffsetX + m.d * drawOffsetY;
    }
    if (dx != 0 || dy != 0) {
        tx += m.a * dx + m.c * dy;
        ty += m.b * dx + m.d * dy;
    }
    const float left = sx / textureWidth;
    const float top = sy / textureHeight;
    float u[4];
    float v[4];
    // A rotated source is stored turned, so sw and sh swap as texture extents, and the
    // destination's top-left corner samples the stored rectangle's top-right.
    if (rotated) {
        const float right = left + sh / textureWidth;
        const float bottom = top + sw / textureHeight;
        u[0] = right, v[0] = top;
        u[1] = right, v[1] = bottom;
        u[2] = left, v[2] = bottom;
        u[3] = left, v[3] = top;
    } else {
        const float right = left + sw / textureWidth;
        const float bottom = top + sh / textureHeight;
        u[0] = left, v[0] = top;
        u[1] = right, v[1] = top;
        u[2] = right, v[2] = bottom;
        u[3] = left, v[3] = bottom;
    }
    const uint32_t colour = vertexColour();
    const uint16_t first = static_cast<uint16_t>((m_floatsSinceUpload - 1) / kFloatsPerVertex);
    const size_t at = m_vertexIndex;
    // Local corners in order: top-left, top-right, bottom-right, bottom-left.
    writeVertex(tx, ty, u[0], v[0], colour);
    writeVertex(m.a * dw + tx, m.b * dw + ty, u[1], v[1], colour);
    writeVertex(m.a * dw + m.c * dh + tx, m.b * dw + m.d * dh + ty, u[2], v[2], colour);
    writeVertex(m.c * dh + tx, m.d * dh + ty, u[3], v[3], colour);
    if (m_tagPoints) {
        tagPoint(at, colour);
    }
    uint16_t* index = m_indices.get() + m_indexIndex;
    // Two triangles, (0, 1, 2) and (0, 2, 3), counted from the quad's first vertex in this range.
    index[0] = first;
    index[1] = static_cast<uint16_t>(first + 1);
    index[2] = static_cast<uint16_t>(first + 2);
    index[3] = first;
    index[4] = static_cast<uint16_t>(first + 2);
    index[5] = static_cast<uint16_t>(first + 3);
    m_indexIndex += 6;
    m_floatsSinceUpload += kFloatsPerQuad;
}

bool Renderer::drawMesh(const std::vector<float>& uvs, const std::vector<float>& vertices,
                        const std::vector<float>& indices, bool rotated, const Quad& region) {
    // Each array holds x, y pairs, and only as many vertices as the shorter array describes are
    // used.
    const size_t vertexCount = std::min(uvs.size() / 2, vertices.size() / 2);
    const size_t floats = vertexCount * kFloatsPerVertex;
    // Whole triangles only: a draw advances its offset by three indices a triangle.
    const size_t indexCount = indices.size() / 3 * 3;
    // Vertex numbers are 16 bits within an upload range, and a range holds at most the array.
    if (floats + 1 > kVertexFloats || indexCount + 1 > kIndexCount || vertexCount > 0xFFFF) {
        logMessage(LogWarning, "drawMesh: a mesh of %zu vertices and %zu indices does not fit a frame",
                   vertexCount, indexCount);
        return false;
    }
    if (m_floatsSinceUpload + floats > kQuadsPerUpload * kFloatsPerQuad) {
        writeUploadPair();
    }
    // Written as subtractions so nothing overflows. The check above keeps floats and indexCount
    // below the array sizes.
    if (kVertexFloats - floats < m_vertexIndex || kIndexCount - indexCount < m_indexIndex) {
        restartRecording();
    }
    const Matrix& m = m_state->matrix;
    const float offsetX = drawOffsetX + region.targetX;
    const float offsetY = drawOffsetY + region.targetY;
    const float tx = m.tx + m.a * offsetX + m.c * offsetY;
    const float ty = m.ty + m.b * offsetX + m.d * offsetY;
    const float sx = region.sourceX;
    const float sy = region.sourceY;
    const float sw = region.sourceWidth;
    const float sh = region.sourceHeight;
    // Scales mesh coordinates from source pixels to the target size. A zero source dimension
    // leaves that axis unscaled.
    const float scaleX = sw != 0 ? region.targetWidth / sw : 1;
    const float scaleY = sh != 0 ? region.targetHeight / sh : 1;
    const float tw = region.imageWidth;
    const float th = region.imageHeight;
    // The mesh path lets no alpha below zero through either.
    const uint32_t colour = vertexColour();
    // The first mesh vertex's number within the current upload range, added to every mesh index.
    const size_t base = (m_floatsSinceUpload - 1) / kFloatsPerVertex;
    for (size_t i = 0; i < vertexCount; ++i) {
        const float x = vertices[2 * i] * scaleX;
        const float y = vertices[2 * i + 1] * scaleY;
        const float u = uvs[2 * i];
        const float v = uvs[2 * i + 1];
        float texU;
        float texV;
        if (rotated) {
            // Rotated storage swaps the axes: v runs along the stored width from the right edge,
            // and u runs down the stored height.
            texU = ((1 - v) * sh + sx) / tw;
            texV = (u * sw + sy) / th;
        } else {
            texU = (u * sw + sx) / tw;
            texV = (v * sh + sy) / th;
        }
        writeVertex(m.a * x + m.c * y + tx, m.b * x + m.d * y + ty, texU, texV, colour);
    }
    uint16_t* out = m_indices.get() + m_indexIndex;
    for (size_t i = 0; i < indexCount; ++i) {
        // MeshNode::update vouched that every index is a whole number naming a drawn vertex.
        out[i] = static_cast<uint16_t>(static_cast<size_t>(indices[i]) + base);
    }
    m_indexIndex += indexCount;
    m_floatsSinceUpload += floats;
    // Mesh indices are arbitrary, so the whole frame switches to recorded indices. The mesh's
    // floats also leave later quads off their slot boundaries, so `tagPoint` skips them.
    useCustomIndices();
    return true;
}

// ---- targets ------------------------------------------------------------------------------------

std::unique_ptr<RenderState> Renderer::newTarget(float width, float height) {
    auto target = std::make_unique<RenderState>();
    // Only a zero size becomes 1; every other size is passed through.
    target->width = width == 0 ? 1 : width;
    target->height = height == 0 ? 1 : height;
    target->buffer = makeTargetBuffer();
    target->bufferId = target->buffer ? target->buffer->id() : 0;
    // The stencil and scissor state of the new target's defaults is written explicitly, so nothing
    // carries over from the target used before.
    target->stencilOn ? writeStencilOn() : writeStencilOff();
    if (target->scissorOn) {
        const Rect& s = target->scissor;
        writeScissorOn(s.x, s.y, s.width, s.height);
    } else {
        writeScissorOff();
    }
    // The buffer is resized, bound as the target and cleared, in that order.
    writeResizeBuffer(target->bufferId, target->width, target->height);
    writeTarget(target->bufferId, target->width, target->height);
    writeClear();
    // The caller owns the returned state, and `freeTarget` queues or deletes its buffer.
    m_state = target.get();
    return target;
}

void Renderer::useTarget(RenderState& target) {
    m_state = &target;
    writeTarget(target.bufferId, target.width, target.height);
    target.stencilOn ? writeStencilOn() : writeStencilOff();
    if (target.scissorOn) {
        const Rect& s = target.scissor;
        writeScissorOn(s.x, s.y, s.width, s.height);
    } else {
        writeScissorOff();
    }
}

void Renderer::freeTarget(std::unique_ptr<RenderState> target) {
    if (!target) {
        return;
    }
    // The state is destroyed when `target` leaves this function, so m_state falls back to the
    // screen rather than dangling.
    if (m_state == target.get()) {
        m_state = m_screenState.get();
    }
    // With a display list, deletion is queued with the buffer's id and serial for release after
    // the frame. Without one, the buffer is deleted from the tables at once.
    if (RenderBuffer* buffer = target->buffer) {
        if (m_list) {
            m_list->releaseQueue().queueRenderBuffer(buffer->id(), buffer->serial());
        } else {
            DisplayTables::deleteRenderBuffer(buffer->id(), buffer->serial());
        }
    }
}

}  // namespace tavix
