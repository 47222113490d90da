// VectorGLBackend: convex polygons too thin for edge fringes, drawn once over the pixels they reach.
#include <algorithm>
#include <array>
#include <cmath>

#include "runtime/render/gl/GLState.h"
#include "runtime/render/vector/PathExpansion.h"
#include "runtime/render/vector/VectorGLBackend.h"

namespace tavix {

// A fill's fringe runs half a pixel either side of each edge, and the fringes of opposite sides
// of a shape under two pixels across cover the same pixels, which then blend twice; so do the
// bevelled fringes near a sharp corner's point. Such a polygon is drawn as its hull grown by half
// a pixel, each pixel once, taking the area of it the polygon covers. One call each: the points
// are the program's uniforms.
bool VectorGLBackend::thinPolygon(const VectorPaint& paint, const CompositeState& composite,
                                  const ScissorState& scissor, float fringe, const PathCache& cache) {
    if (cache.paths.size() != 1 || cache.paths[0].count > kMostPolygonSides) {
        return false;
    }
    const FlatPath& path = cache.paths[0];
    std::array<PolygonPoint, kMostPolygonSides> points;
    for (int k = 0; k < path.count; ++k) {
        const PathPoint& point = cache.points[static_cast<size_t>(path.first + k)];
        points[static_cast<size_t>(k)] = {point.x, point.y};
    }
    return thinConvexPolygon(paint, composite, scissor, fringe, points.data(), path.count);
}

bool VectorGLBackend::thinConvexPolygon(const VectorPaint& paint, const CompositeState& composite,
                                        const ScissorState& scissor, float fringe, const PolygonPoint* points,
                                        int count) {
    if (!(m_flags & Antialias) || !(fringe > 0) || !coverageShapeTakes(composite) || count < 3 ||
        count > kMostPolygonSides) {
        return false;
    }
    // Narrowing to a sharp corner is thin there too.
    const bool thin = convexWidth(points, count) < 2 * fringe;
    if ((!thin && !sharpCorner(points, count, kFillMiterLimit)) || !convexPolygon(points, count)) {
        return false;
    }
    PolygonHull hull;
    const int hullCount = grownHull(points, count, fringe * 0.5f, hull);
    if (hullCount < 3) {
        return false;
    }
    if (!thin) {
        // Large shapes with a sharp corner keep the fill, which costs less in their inside.
        float box[4] = {hull[0].x, hull[0].y, hull[0].x, hull[0].y};
        for (int k = 1; k < hullCount; ++k) {
            box[0] = std::min(box[0], hull[static_cast<size_t>(k)].x);
            box[1] = std::min(box[1], hull[static_cast<size_t>(k)].y);
            box[2] = std::max(box[2], hull[static_cast<size_t>(k)].x);
            box[3] = std::max(box[3], hull[static_cast<size_t>(k)].y);
        }
        constexpr float kLargestSharpArea = 4096;  // pixels
        if ((box[2] - box[0]) * (box[3] - box[1]) > kLargestSharpArea * fringe * fringe) {
            return false;
        }
    }
    queueSoftwareLayer();
    const MergeKey key{CallPolygon, paint, composite, scissor, fringe};
    Call& call = newCall(CallPolygon, &key);
    call.blend = blendFactors(composite);
    call.image = paint.image;
    FragmentRecord record = convertPaint(paint, scissor, fringe, fringe,
                                         composite.replacesWhereDrawn() ? kLeastReplacedCoverage : -1.0f);
    record.shaderType = static_cast<float>(static_cast<int>(record.shaderType) | ShaderPolygonCoverage);
    m_uniforms.push_back(record);
    // In pixels, as the fragments' centres come (u, v of the hull's vertices).
    call.polygonOffset = static_cast<int>(m_polygonPoints.size());
    call.polygonSides = count;
    for (int k = 0; k <= count; ++k) {
        const PolygonPoint& point = points[k % count];
        m_polygonPoints.push_back(point.x / fringe);
        m_polygonPoints.push_back(point.y / fringe);
    }
    PathRecord shape;
    shape.fillOffset = static_cast<int>(m_vertices.size());
    shape.fillCount = hullCount;
    for (int k = 0; k < hullCount; ++k) {
        const PolygonPoint& p = hull[static_cast<size_t>(k)];
        m_vertices.push_back({p.x, p.y, p.x / fringe, p.y / fringe});
    }
    call.paths.push_back(static_cast<int>(m_paths.size()));
    m_paths.push_back(shape);
    finishOpenCalls();
    return true;
}

void VectorGLBackend::drawPolygon(const Call& call) {
    if (!useProgramFor(m_uniforms[static_cast<size_t>(call.uniformOffset)])) {
        return;
    }
    useBuffers(call.baseVertex);
    setUniforms(call.uniformOffset, call.image);
    GLState::uniform2fv(m_program->polygon(), call.polygonSides + 1,
                        m_polygonPoints.data() + call.polygonOffset);
    GLState::uniform1i(m_program->polygonSides(), call.polygonSides);
    checkError("thin polygon");
    drawFans(call);
}

}  // namespace tavix
