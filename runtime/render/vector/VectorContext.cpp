/*
 * Records a script's 2D drawing calls and hands them to a RenderParams back end. A stack of State
 * entries holds the transform, paints, stroke style, alpha, compositing, scissor and the number of
 * clips each state added; save copies the top entry and restore undoes that entry's clips. Path
 * calls are appended to m_commands as floats already mapped by the current transform, then
 * flattened lazily into m_cache from m_flattened onward. Fill, stroke and clip try the back end's
 * quick routes (direct fill, disc, rectangle, thin polygon) before expanding the cache into
 * triangles. Gradient textures replaced during a frame are deleted at endFrame or cancelFrame.
 */
#include "runtime/render/vector/VectorContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/core/Log.h"
#include "runtime/render/vector/GradientTexels.h"
#include "runtime/render/vector/PathExpansion.h"

namespace tavix {

namespace {

constexpr float kVectorContextPi = 3.14159265358979323846f;
// The command list of one path may not grow past this many floats (64 MB); later commands are
// dropped, so a runaway script cannot grow it without bound.
constexpr size_t kMostCommandFloats = 16u << 20;

}  // namespace

// Null when no back end is given or the back end fails to create; on that failure the new context
// is destroyed with its back end, and it has made no textures yet.
std::unique_ptr<VectorContext> VectorContext::create(std::unique_ptr<RenderParams> backend) {
    if (!backend) {
        return nullptr;
    }
    std::unique_ptr<VectorContext> context(new VectorContext(std::move(backend)));
    if (!context->m_backend->create()) {
        return nullptr;
    }
    return context;
}

VectorContext::VectorContext(std::unique_ptr<RenderParams> backend) : m_backend(std::move(backend)) {
    m_commands.reserve(256);
    // save never grows the stack past kMostStates, so with this reserve the stack never
    // reallocates.
    m_states.reserve(kMostStates);
    // One base state with default values; restore never pops below it.
    save();
    reset();
}

VectorContext::~VectorContext() {
    // Gradient textures retired during an unfinished frame, and the current one, go back to the
    // back end before the back end itself is destroyed with the context.
    releaseRetiredGradients();
    if (m_gradientImage != 0) {
        m_backend->deleteTexture(m_gradientImage);
    }
}

void VectorContext::beginFrame(float width, float height, float pixelRatio) {
    m_states.clear();
    save();
    reset();
    // A ratio of zero, a negative ratio or NaN counts as 1.
    m_pixelRatio = pixelRatio > 0 ? pixelRatio : 1;
    // Tolerances are in view units and shrink as the ratio grows: at ratio 2, curves are flattened
    // to 0.125 units, points within 0.005 merge and the fringe is half a unit.
    m_tessTol = 0.25f / m_pixelRatio;
    m_distTol = 0.01f / m_pixelRatio;
    m_fringeWidth = 1.0f / m_pixelRatio;
    m_backend->viewport(width, height);
    m_drawCalls = 0;
    m_fillTriangles = 0;
    m_strokeTriangles = 0;
    m_textTriangles = 0;
}

void VectorContext::endFrame(bool flip) {
    // The path stays: a read-back or a present between its segments and its fill is no reason to lose it.
    m_backend->flush(flip);
    // Retired gradient textures are deleted only after the flush has submitted the queued draws
    // that sample them.
    releaseRetiredGradients();
}

void VectorContext::drawSoFar(bool flip) {
    // Unlike endFrame, this keeps retired gradient textures until the frame ends or is cancelled.
    m_backend->flush(flip);
}

void VectorContext::cancelFrame() {
    m_backend->cancel();
    releaseRetiredGradients();
}

void VectorContext::save() {
    // Past kMostStates deep, the save is ignored.
    if (static_cast<int>(m_states.size()) >= kMostStates) {
        return;
    }
    if (m_states.empty()) {
        m_states.emplace_back();
        return;
    }
    State copy = m_states.back();
    // The clip belongs to the state that made it: restoring a later state leaves it in place.
    copy.clipCount = 0;
    m_states.push_back(copy);
}

void VectorContext::restore() {
    if (m_states.size() <= 1) {
        return;
    }
    // Each clip this state added is undone at the back end, one resetClip per clip, before the
    // state is popped.
    for (int i = 0; i < state().clipCount; ++i) {
        m_backend->resetClip();
    }
    m_states.pop_back();
}

void VectorContext::resetClip() {
    // Undoes only the current state's clips, counting its clipCount down to 0; clips added by
    // saved states below are kept.
    for (; state().clipCount > 0; --state().clipCount) {
        m_backend->resetClip();
    }
}

void VectorContext::reset() {
    State& s = state();
    // Every field takes State's default, except the fill, which becomes opaque white, and the
    // stroke, which becomes opaque black.
    s = State();
    s.fill = VectorPaint::colour({1, 1, 1, 1});
    s.stroke = VectorPaint::colour({0, 0, 0, 1});
}

void VectorContext::resetTransform() {
    state().transform = Transform2D::identity();
}

void VectorContext::setTransform(const Transform2D& transform) {
    state().transform = transform;
}

void VectorContext::transform(float a, float b, float c, float d, float e, float f) {
    State& s = state();
    // The new transform acts first on points given afterwards, then the existing one;
    // translate(10, 0) under scale(2, 2) maps (1, 0) to (22, 0).
    s.transform = Transform2D{a, b, c, d, e, f}.then(s.transform);
}

void VectorContext::translate(float x, float y) {
    State& s = state();
    s.transform = Transform2D::translation(x, y).then(s.transform);
}

void VectorContext::rotate(float angle) {
    State& s = state();
    s.transform = Transform2D::rotation(angle).then(s.transform);
}

void VectorContext::scale(float x, float y) {
    State& s = state();
    s.transform = Transform2D::scaling(x, y).then(s.transform);
}

void VectorContext::strokeColor(const VectorColor& colour) {
    state().stroke = VectorPaint::colour(colour);
}

void VectorContext::fillColor(const VectorColor& colour) {
    state().fill = VectorPaint::colour(colour);
}

void VectorContext::strokePaint(const VectorPaint& paint) {
    state().stroke = paint;
}

void VectorContext::fillPaint(const VectorPaint& paint) {
    state().fill = paint;
}

void VectorContext::strokeWidth(float width) {
    state().strokeWidth = width;
}

void VectorContext::lineCap(LineCap cap) {
    state().lineCap = cap;
}

void VectorContext::lineJoin(LineJoin join) {
    state().lineJoin = join;
}

void VectorContext::miterLimit(float limit) {
    state().miterLimit = limit;
}

void VectorContext::globalAlpha(float alpha) {
    state().alpha = alpha;
}

void VectorContext::globalCompositeOperation(int index) {
    state().composite = CompositeState::forOperation(index);
}

// ---- gradients ----------------------------------------------------------------------------------

int VectorContext::makeGradientTexture(const std::vector<GradientStop>& stops) {
    // Only one gradient texture is current. The previous one may still be sampled by draws queued
    // this frame, so it is retired and deleted at endFrame or cancelFrame rather than now.
    if (m_gradientImage != 0) {
        m_retiredGradients.push_back(m_gradientImage);
        m_gradientImage = 0;
    }
    const std::vector<uint8_t> texels = gradientTexels(stops);
    // A single row of kGradientTexels texels, sampled nearest.
    m_gradientImage =
        m_backend->createTexture(TextureRGBA, kGradientTexels, 1, TextureNearest, texels.data());
    return m_gradientImage;
}

void VectorContext::releaseRetiredGradients() {
    for (int image : m_retiredGradients) {
        m_backend->deleteTexture(image);
    }
    m_retiredGradients.clear();
}

VectorPaint VectorContext::linearGradient(const std::vector<GradientStop>& stops, float x0, float y0,
                                          float x1, float y1) {
    VectorPaint paint;
    const float ax = x1 - x0;
    const float ay = y1 - y0;
    paint.inner = paint.outer = {1, 1, 1, 1};
    paint.feather = 0;
    paint.kind = VectorPaint::LinearOrPlain;
    // The finiteness test also rejects NaN or infinite endpoints and a squared length that
    // overflows float.
    if (ax * ax + ay * ay <= 0 || !std::isfinite(ax * ax + ay * ay)) {
        // A gradient of no length paints nothing.
        paint.inner = paint.outer = {0, 0, 0, 0};
        return paint;
    }
    // The paint space's x axis runs along the gradient, 0 at the start point and 1 at the end,
    // so the texture's one row is read at the projection of each pixel on that line.
    paint.transform = Transform2D{ax, ay, -ay, ax, x0, y0};
    paint.extent[0] = 1;
    paint.extent[1] = 1;
    paint.image = makeGradientTexture(stops);
    return paint;
}

VectorPaint VectorContext::radialGradient(const std::vector<GradientStop>& stops, float x0, float y0,
                                          float r0, float x1, float y1, float r1) {
    VectorPaint paint;
    paint.inner = paint.outer = {1, 1, 1, 1};
    paint.kind = VectorPaint::Radial;
    // Equal centres and equal radii give a transparent paint with no texture, like a gradient of
    // no length.
    if (x0 == x1 && y0 == y1) {
        if (r0 == r1) {
            paint.inner = paint.outer = {0, 0, 0, 0};
            return paint;
        }
        // Concentric circles: offset 0 at r0 and 1 at r1, through the rounded-box distance
        // (a circle of radius (r0 + r1) / 2 feathered over r1 - r0).
        const float mid = (r0 + r1) * 0.5f;
        paint.transform = Transform2D::translation(x0, y0);
        paint.extent[0] = paint.extent[1] = mid;
        paint.radius = mid;
        paint.feather = r1 - r0;
    } else {
        // Different centres: the paint space is placed at (x0, y0) and scaled by r1, holding a
        // circle of radius 0.5 feathered over 1.
        paint.transform = Transform2D{r1, 0, 0, r1, x0, y0};
        paint.extent[0] = paint.extent[1] = 0.5f;
        paint.radius = 0.5f;
        paint.feather = 1;
    }
    paint.image = makeGradientTexture(stops);
    return paint;
}

// The bytes hold 4 header floats (x0, y0, x1, y1) for kind 0, otherwise 6 (x0, y0, r0, x1, y1,
// r1), followed by 8-byte stops of a float offset and a packed colour. With 40 bytes of kind 0,
// that is a 16-byte header and 3 stops. Null bytes or a short header give no paint, and a trailing
// partial stop is ignored.
std::optional<VectorPaint> VectorContext::gradientPaint(int kind, const uint8_t* bytes, size_t byteLength) {
    const size_t headerFloats = kind == 0 ? 4 : 6;
    if (!bytes || byteLength < headerFloats * 4) {
        return std::nullopt;
    }
    float header[6] = {0, 0, 0, 0, 0, 0};
    // memcpy reads the floats without relying on the bytes' alignment.
    std::memcpy(header, bytes, headerFloats * 4);
    std::vector<GradientStop> stops;
    const size_t stopCount = (byteLength - headerFloats * 4) / 8;
    stops.reserve(stopCount);
    for (size_t i = 0; i < stopCount; ++i) {
        const uint8_t* at = bytes + headerFloats * 4 + i * 8;
        float offset;
        uint32_t colour;
        std::memcpy(&offset, at, 4);
        std::memcpy(&colour, at + 4, 4);
        // A NaN offset becomes 0; other offsets go to gradientTexels as given.
        stops.push_back({std::isnan(offset) ? 0.0f : offset, VectorColor::fromPacked(colour)});
    }
    if (kind == 0) {
        return linearGradient(stops, header[0], header[1], header[2], header[3]);
    }
    return radialGradient(stops, header[0], header[1], header[2], header[3], header[4], header[5]);
}

// ---- path commands ------------------------------------------------------------------------------

void VectorContext::appendCommands(const float* values, size_t count) {
    // A batch that would pass the cap is dropped whole, so the list never holds part of a command.
    if (m_commands.size() + count > kMostCommandFloats) {
        return;
    }
    const int command = static_cast<int>(values[0]);
    // Close and SetWinding carry no point. Any other batch clears the disc, so a whole circle
    // stays a disc only while nothing but those follows it. It also keeps its last two floats,
    // still untransformed, for quadTo to start from.
    if (command != Close && command != SetWinding) {
        m_disc.valid = false;
        m_commandX = values[count - 2];
        m_commandY = values[count - 1];
    }
    const size_t start = m_commands.size();
    m_commands.insert(m_commands.end(), values, values + count);
    // Only the new floats are mapped, in place, so a later transform change leaves points already
    // added where they are, as a canvas path does.
    const Transform2D& t = state().transform;
    size_t i = start;
    while (i < m_commands.size()) {
        const int kind = static_cast<int>(m_commands[i]);
        int points = 0;
        switch (kind) {
            case MoveTo:
            case LineTo:
                points = 1;
                break;
            case BezierTo:
                points = 3;
                break;
            // The winding value after SetWinding is skipped untransformed; Close and unknown
            // values take one float.
            case SetWinding:
                i += 2;
                continue;
            default:
                i += 1;
                continue;
        }
        for (int p = 0; p < points; ++p) {
            float* xy = &m_commands[i + 1 + static_cast<size_t>(p) * 2];
            // apply takes x and y by value before writing, so its outputs may be the same floats
            // as its inputs.
            t.apply(xy[0], xy[1], xy[0], xy[1]);
        }
        i += 1 + static_cast<size_t>(points) * 2;
    }
}

void VectorContext::beginPath() {
    // Clears the commands, the disc, the flattened cache and the flattened mark together, keeping
    // the cache in step with the command list.
    m_disc.valid = false;
    m_commands.clear();
    m_flattened = 0;
    m_cache.clear();
}

void VectorContext::restorePath(SavedPath path) {
    beginPath();
    // beginPath has just emptied the cache and reset m_flattened, so the restored commands are
    // flattened from the start on next use.
    m_commands = std::move(path.commands);
    m_disc = path.disc;
    m_commandX = path.endX;
    m_commandY = path.endY;
}

void VectorContext::moveTo(float x, float y) {
    const float values[] = {MoveTo, x, y};
    appendCommands(values, 3);
}

void VectorContext::lineTo(float x, float y) {
    const float values[] = {LineTo, x, y};
    appendCommands(values, 3);
}

void VectorContext::bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    if (m_commands.empty()) {
        // No current point: the curve starts at its first control point, as in a browser.
        moveTo(c1x, c1y);
    }
    const float values[] = {BezierTo, c1x, c1y, c2x, c2y, x, y};
    appendCommands(values, 7);
}

void VectorContext::quadTo(float cx, float cy, float x, float y) {
    if (m_commands.empty()) {
        moveTo(cx, cy);
    }
    // Degree elevation puts each cubic control two thirds of the way from an end point to the
    // quadratic's control. From (0, 0) through (3, 3) to (6, 0), this gives controls (2, 2) and
    // (4, 2). m_commandX/Y hold the previous end point before transformation, which matches these
    // coordinates.
    const float x0 = m_commandX;
    const float y0 = m_commandY;
    constexpr float kTwoThirds = 2.0f / 3.0f;
    const float values[] = {BezierTo,
                            x0 + kTwoThirds * (cx - x0),
                            y0 + kTwoThirds * (cy - y0),
                            x + kTwoThirds * (cx - x),
                            y + kTwoThirds * (cy - y),
                            x,
                            y};
    appendCommands(values, 7);
}

void VectorContext::arc(float cx, float cy, float r, float a0, float a1, Winding direction) {
    float da = a1 - a0;
    // A non-finite centre, radius or start angle, or a non-finite sweep, leaves the path as it
    // was.
    if (!std::isfinite(da) || !std::isfinite(a0) || !std::isfinite(r) || !std::isfinite(cx) ||
        !std::isfinite(cy)) {
        return;
    }
    // da takes the sweep's direction: positive up to 2π when clockwise, negative down to -2π
    // otherwise, and a full turn or more becomes exactly one turn. Clockwise from 0 to -π/2 sweeps
    // 3π/2.
    if (direction == Winding::Clockwise) {
        if (std::fabs(da) >= kVectorContextPi * 2) {
            da = kVectorContextPi * 2;
        } else {
            while (da < 0.0f) {
                da += kVectorContextPi * 2;
            }
        }
    } else {
        if (std::fabs(da) >= kVectorContextPi * 2) {
            da = -kVectorContextPi * 2;
        } else {
            while (da > 0.0f) {
                da -= kVectorContextPi * 2;
            }
        }
    }
    // One cubic per quarter turn, rounded and kept within 1 to 5; a full circle takes 4 cubics and
    // 3π/2 takes 3.
    const int segments = std::clamp(static_cast<int>(std::fabs(da) / (kVectorContextPi * 0.5f) + 0.5f), 1, 5);
    const float half = da / static_cast<float>(segments) / 2.0f;
    const float sinHalf = std::sin(half);
    // Tangent length, as a fraction of the radius, of a cubic matching an arc of angle 2·half;
    // about 0.5523 for a quarter turn. It is negated counterclockwise because the tangents point
    // the other way.
    float kappa =
        std::fabs(sinHalf) > 1e-9f ? std::fabs(4.0f / 3.0f * (1.0f - std::cos(half)) / sinHalf) : 0.0f;
    if (direction == Winding::CounterClockwise) {
        kappa = -kappa;
    }
    // Room for one move or line and five cubics.
    float values[3 + 5 * 7];
    size_t count = 0;
    float px = 0, py = 0, ptanx = 0, ptany = 0;
    for (int i = 0; i <= segments; ++i) {
        const float a = a0 + da * (static_cast<float>(i) / static_cast<float>(segments));
        const float dx = std::cos(a);
        const float dy = std::sin(a);
        const float x = cx + dx * r;
        const float y = cy + dy * r;
        const float tanx = -dy * r * kappa;
        const float tany = dx * r * kappa;
        if (i == 0) {
            // The arc's first point starts a path when there is none; otherwise a line joins it to
            // the current point.
            values[count++] = m_commands.empty() ? MoveTo : LineTo;
            values[count++] = x;
            values[count++] = y;
        } else {
            values[count++] = BezierTo;
            values[count++] = px + ptanx;
            values[count++] = py + ptany;
            values[count++] = x - tanx;
            values[count++] = y - tany;
            values[count++] = x;
            values[count++] = y;
        }
        px = x;
        py = y;
        ptanx = tanx;
        ptany = tany;
    }
    // A disc is recorded only when the arc starts an empty path and sweeps a full turn.
    const bool wholeCircle = m_commands.empty() && std::fabs(da) >= kVectorContextPi * 2;
    appendCommands(values, count);
    // Under a rotation, uniform scale and translation a circle stays a circle.
    const Transform2D& t = state().transform;
    const float scaleX = std::sqrt(t.a * t.a + t.b * t.b);
    const float scaleY = std::sqrt(t.c * t.c + t.d * t.d);
    // The arc's commands must have been kept, not dropped by the cap. The transform must map
    // circles to circles: its columns (a, b) and (c, d) of equal length and perpendicular, within
    // 1e-5 relative. The disc is stored in view coordinates with its radius scaled.
    if (wholeCircle && !m_commands.empty() && r > 0 && std::fabs(scaleX - scaleY) <= 1e-5f * scaleX &&
        std::fabs(t.a * t.c + t.b * t.d) <= 1e-5f * scaleX * scaleY) {
        m_disc.valid = true;
        t.apply(cx, cy, m_disc.x, m_disc.y);
        m_disc.radius = r * scaleX;
    }
}

void VectorContext::rect(float x, float y, float w, float h) {
    // Round as browsers go: along the top first, so that the winding adds up as in theirs.
    const float values[] = {MoveTo, x, y, LineTo, x + w, y, LineTo, x + w, y + h, LineTo, x, y + h, Close};
    appendCommands(values, sizeof(values) / sizeof(values[0]));
}

void VectorContext::closePath() {
    const float values[] = {Close};
    appendCommands(values, 1);
}

void VectorContext::pathWinding(Winding winding) {
    const float values[] = {SetWinding, static_cast<float>(winding)};
    appendCommands(values, 2);
}

// Only commands added since the last call, from m_flattened on, are flattened. m_cache must
// therefore still hold what earlier calls put in it, which is why every reset of the commands also
// clears the cache.
void VectorContext::flattenPaths(PathCache& cache) {
    const size_t end = m_commands.size();
    size_t i = m_flattened;
    // A point after a close starts a new path at the closed path's start, as a browser's does.
    auto reopenAfterClose = [&]() {
        if (cache.lastPathClosed()) {
            const PathPoint start = cache.lastPathStart();
            cache.addPath();
            cache.addPoint(start.x, start.y, PointCorner, m_distTol);
        }
    };
    while (i < end) {
        const int kind = static_cast<int>(m_commands[i]);
        switch (kind) {
            case MoveTo:
                cache.addPath();
                cache.addPoint(m_commands[i + 1], m_commands[i + 2], PointCorner, m_distTol);
                i += 3;
                break;
            case LineTo:
                // A lineTo with no path yet starts one at its own point, as a moveTo would.
                if (!cache.hasPath()) {
                    cache.addPath();
                } else {
                    reopenAfterClose();
                }
                cache.addPoint(m_commands[i + 1], m_commands[i + 2], PointCorner, m_distTol);
                i += 3;
                break;
            case BezierTo:
                // A curve with no point before it is skipped; otherwise it starts from the last
                // flattened point.
                if (cache.hasPoints()) {
                    reopenAfterClose();
                    const PathPoint last = cache.lastPoint();
                    const float* c = &m_commands[i + 1];
                    cache.tessellateBezier(last.x, last.y, c[0], c[1], c[2], c[3], c[4], c[5], m_tessTol,
                                           m_distTol, PointCorner);
                }
                i += 7;
                break;
            case Close:
                cache.closeLastPath();
                i += 1;
                break;
            case SetWinding:
                // The winding applies to the latest path in the cache.
                cache.setLastWinding(static_cast<Winding>(static_cast<int>(m_commands[i + 1])));
                i += 2;
                break;
            default:
                i += 1;
                break;
        }
    }
    m_flattened = end;
}

const PathCache& VectorContext::flattenedPath() {
    flattenPaths(m_cache);
    // The cache is prepared as stroke() prepares it, without a fill rule.
    m_cache.prepare(m_distTol);
    return m_cache;
}

// ---- drawing ------------------------------------------------------------------------------------

void VectorContext::fillPreparedPaths(PathCache& cache, const VectorPaint& paint,
                                      const CompositeState& composite) {
    // Three routes are tried in order: the back end's own fill, a single shape for a lone
    // rectangle or thin polygon, and then the expansion into fan and fringe triangles.
    if (m_backend->fillDirect(paint, composite, state().scissor, m_fringeWidth, cache)) {
        ++m_drawCalls;
        return;
    }
    if (fillAsShape(cache, paint, composite)) {
        m_fillTriangles += 2;
        ++m_drawCalls;
        return;
    }
    const bool antialias = m_backend->edgeAntialias();
    // A fan from the centre covers twice where the path winds round twice: only nonzero fills it so.
    expandFill(cache, antialias ? m_fringeWidth : 0.0f, LineJoin::Miter, kFillMiterLimit, m_fringeWidth,
               overlapsHidden(paint, composite) && cache.fillRule == FillRule::NonZero, true);
    m_backend->fill(paint, composite, state().scissor, m_fringeWidth, cache);
    for (const FlatPath& path : cache.paths) {
        // A fan or strip of n vertices is n − 2 triangles.
        m_fillTriangles += std::max(0, path.fillCount - 2) + std::max(0, path.strokeCount - 2) + path.cornerCount / 4;
        m_drawCalls += 2;
    }
}

namespace {

// The transform taking the unit square onto a lone parallelogram path (a rect() under any
// transform); false for any other path.
bool parallelogram(const PathCache& cache, float tolerance, Transform2D& out) {
    if (cache.paths.size() != 1 || cache.paths[0].count != 4) {
        return false;
    }
    const PathPoint* p = cache.points.data() + cache.paths[0].first;
    // A parallelogram's diagonals share a midpoint, so p0 + p2 must equal p1 + p3 in both
    // coordinates within tolerance; the negated comparison also rejects NaN.
    if (!(std::abs(p[0].x + p[2].x - p[1].x - p[3].x) <= tolerance) ||
        !(std::abs(p[0].y + p[2].y - p[1].y - p[3].y) <= tolerance)) {
        return false;
    }
    // The side along x first where the path has one, so that an upright rectangle stays upright.
    const int across = p[1].x == p[0].x && p[3].y == p[0].y ? 3 : 1;
    const int down = 4 - across;
    out = {p[across].x - p[0].x, p[across].y - p[0].y, p[down].x - p[0].x, p[down].y - p[0].y, p[0].x, p[0].y};
    return true;
}

}  // namespace

// A lone rectangle or thin convex polygon as the back end's shape of its own, whose coverage takes
// every edge crossing a pixel at once: a thin one's fringes would overlap and blend twice.
bool VectorContext::fillAsShape(const PathCache& cache, const VectorPaint& paint, const CompositeState& composite) {
    const State& s = state();
    Transform2D unitSquare;
    if (parallelogram(cache, m_fringeWidth * 1e-3f, unitSquare)) {
        // Wider ones keep the fill, which joins the fills around it.
        const float area = std::abs(unitSquare.a * unitSquare.d - unitSquare.b * unitSquare.c);
        const bool thin = area < 2 * m_fringeWidth * std::hypot(unitSquare.a, unitSquare.b) ||
                          area < 2 * m_fringeWidth * std::hypot(unitSquare.c, unitSquare.d);
        return thin &&
               m_backend->rectangle(paint, composite, s.scissor, m_fringeWidth, unitSquare, 0, 0, 1, 1);
    }
    // Any other path is offered to the back end, which may decline it.
    return m_backend->thinPolygon(paint, composite, s.scissor, m_fringeWidth, cache);
}

bool VectorContext::fillAsDisc(const VectorPaint& paint, const CompositeState& composite) {
    // Only a whole circle recorded by arc under a circle-keeping transform qualifies; a non-finite
    // centre or radius falls back to the path.
    if (!m_disc.valid || !std::isfinite(m_disc.x) || !std::isfinite(m_disc.y) ||
        !std::isfinite(m_disc.radius) ||
        !m_backend->disc(paint, composite, state().scissor, m_fringeWidth, m_disc.x, m_disc.y,
                         m_disc.radius)) {
        return false;
    }
    m_fillTriangles += 2;
    ++m_drawCalls;
    return true;
}

void VectorContext::fill(FillRule rule) {
    const State& s = state();
    VectorPaint paint = s.fill;
    // The paint space follows the current transform so that gradients move with the shape, and
    // global alpha is folded in before any route is chosen.
    paint.transform = paint.transform.then(s.transform);
    paint.multiplyAlpha(s.alpha);
    // The disc is tried before flattening, so a whole circle is never tessellated when the back
    // end can draw it.
    if (fillAsDisc(paint, s.composite)) {
        return;
    }
    flattenPaths(m_cache);
    m_cache.prepareFill(m_distTol, rule);
    fillPreparedPaths(m_cache, paint, s.composite);
}

void VectorContext::stroke() {
    flattenPaths(m_cache);
    m_cache.prepare(m_distTol);
    strokePreparedPaths(m_cache);
}

void VectorContext::strokePreparedPaths(PathCache& cache) {
    const State& s = state();
    const float scale = s.transform.averageScale();
    // The width is scaled by the transform's average scale and clamped to [0, 200]; NaN passes
    // through std::clamp, hence the check after.
    float width = std::clamp(s.strokeWidth * scale, 0.0f, 200.0f);
    if (std::isnan(width)) {
        return;
    }
    VectorPaint paint = s.stroke;
    if (width < m_fringeWidth) {
        // A hairline is drawn one pixel wide with its coverage as alpha.
        const float alpha = std::clamp(width / m_fringeWidth, 0.0f, 1.0f);
        paint.multiplyAlpha(alpha * alpha);
        width = m_fringeWidth;
    }
    paint.transform = paint.transform.then(s.transform);
    paint.multiplyAlpha(s.alpha);
    // With antialiasing, the expanded outline reaches half a fringe further out.
    const float half = m_backend->edgeAntialias() ? width * 0.5f + m_fringeWidth * 0.5f : width * 0.5f;
    if (m_backend->strokeDirect(paint, s.composite, s.scissor, m_fringeWidth,
                                {width, s.lineCap, s.lineJoin, s.miterLimit}, cache)) {
        ++m_drawCalls;
        return;
    }
    expandStroke(cache, half, s.lineCap, s.lineJoin, s.miterLimit, m_fringeWidth, m_tessTol);
    m_backend->stroke(paint, s.composite, s.scissor, m_fringeWidth, width, cache);
    for (const FlatPath& path : cache.paths) {
        m_strokeTriangles += std::max(0, path.strokeCount - 2);
        ++m_drawCalls;
    }
}

// Four transformed corners as one closed path, replacing whatever the cache held, for the routes
// that need a prepared path.
void VectorContext::rectangle(PathCache& cache, float x, float y, float w, float h) {
    const Transform2D& t = state().transform;
    const float corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    cache.clear();
    cache.addPath();
    for (const auto& corner : corners) {
        float tx, ty;
        t.apply(corner[0], corner[1], tx, ty);
        cache.addPoint(tx, ty, PointCorner, m_distTol);
    }
    cache.closeLastPath();
    cache.prepare(m_distTol);
}

void VectorContext::fillRect(float x, float y, float w, float h) {
    const State& s = state();
    VectorPaint paint = s.fill;
    paint.transform = paint.transform.then(s.transform);
    paint.multiplyAlpha(s.alpha);
    // The current path is not used: the back end draws a single quad under the transform, or
    // m_scratch takes the rectangle so m_cache and the path stay untouched.
    if (m_backend->rectangle(paint, s.composite, s.scissor, m_fringeWidth, s.transform, x, y, w, h)) {
        m_fillTriangles += 2;
        ++m_drawCalls;
        return;
    }
    rectangle(m_scratch, x, y, w, h);
    fillPreparedPaths(m_scratch, paint, s.composite);
}

void VectorContext::strokeRect(float x, float y, float w, float h) {
    rectangle(m_scratch, x, y, w, h);
    strokePreparedPaths(m_scratch);
}

void VectorContext::clearRect(float x, float y, float w, float h) {
    // Opaque paint taken away from what is there: edge pixels the rectangle covers only in part
    // keep the rest of their alpha, as in browsers.
    VectorPaint paint = VectorPaint::colour({0, 0, 0, 1});
    // Colour and alpha are both blended as zero × source plus (one − source alpha) × destination,
    // so pixels fully covered by the opaque paint become transparent. Global alpha and the state's
    // compositing are ignored; the transform and scissor apply.
    const CompositeState takeAway{BlendZero, BlendOneMinusSrcAlpha, BlendZero, BlendOneMinusSrcAlpha};
    if (m_backend->rectangle(paint, takeAway, state().scissor, m_fringeWidth, state().transform, x, y, w,
                             h)) {
        ++m_drawCalls;
        return;
    }
    rectangle(m_scratch, x, y, w, h);
    fillPreparedPaths(m_scratch, paint, takeAway);
}

// A circle whose chords stray from it by a fiftieth of a pixel at most, their vertices just outside
// it so that the rim's coverage averages out.
void VectorContext::fineCircle(PathCache& cache, float x, float y, float radius) {
    constexpr float kSagitta = 0.02f;
    constexpr int kMostSides = 1024;
    // step = acos(1 − kSagitta / radius); for radius 50 this is about 0.0283, giving 223 sides,
    // within the range 8 to 1024.
    const float step = std::acos(std::max(0.0f, 1.0f - kSagitta / radius));
    const int sides = std::clamp(static_cast<int>(std::ceil(2 * kVectorContextPi / std::max(step, 1e-6f))), 8, kMostSides);
    const float angle = 2 * kVectorContextPi / static_cast<float>(sides);
    // Vertices lie at 2r / (1 + cos(angle / 2)), so the circle's radius is the mean of the vertex
    // distance and the chord-midpoint distance.
    const float reach = 2 * radius / (1 + std::cos(angle * 0.5f));
    cache.clear();
    cache.addPath();
    for (int i = 0; i < sides; ++i) {
        const float a = angle * static_cast<float>(i);
        cache.addPoint(x + reach * std::cos(a), y + reach * std::sin(a), PointCorner, m_distTol);
    }
    cache.closeLastPath();
    cache.prepare(m_distTol);
}

void VectorContext::clip(FillRule rule) {
    State& s = state();
    // The clip is counted on the current state so that restore or resetClip can undo it.
    ++s.clipCount;
    // A whole circle, which games clip to most, is drawn far finer than curves are flattened:
    // their chords, a quarter pixel inside, would take coverage off the rim (a fill of one is
    // drawn exactly).
    PathCache* cache = &m_cache;
    // The disc route needs a positive finite radius and edge antialiasing; otherwise the current
    // path is flattened with the given rule.
    if (m_disc.valid && std::isfinite(m_disc.x) && std::isfinite(m_disc.y) && std::isfinite(m_disc.radius) &&
        m_disc.radius > 0 && m_backend->edgeAntialias()) {
        fineCircle(m_scratch, m_disc.x, m_disc.y, m_disc.radius);
        cache = &m_scratch;
    } else {
        flattenPaths(m_cache);
        m_cache.prepareFill(m_distTol, rule);
    }
    // Edges inside pixels cover them in part, as a fill's do; a shape along pixel lines keeps the
    // plain stencil, which costs less.
    const bool antialiased = m_backend->edgeAntialias() && !onPixelLines(*cache, m_fringeWidth);
    if (antialiased) {
        expandFill(*cache, m_fringeWidth, LineJoin::Miter, kFillMiterLimit, m_fringeWidth);
    } else {
        expandClip(*cache);
    }
    m_backend->clip(s.composite, *cache, antialiased);
}

void VectorContext::clip(const ClipPath& path) {
    // The current commands and disc are set aside while the stored path is clipped. The cache and
    // m_flattened are reset before and after, since in between the cache holds the other path.
    std::vector<float> current = std::move(m_commands);
    const Disc disc = m_disc;
    m_commands = path.commands;
    m_disc = path.disc;
    m_flattened = 0;
    m_cache.clear();
    clip(path.rule);
    // The current path is flattened again when next used.
    m_commands = std::move(current);
    m_disc = disc;
    m_flattened = 0;
    m_cache.clear();
}

void VectorContext::text(std::unique_ptr<QueuedDrawCommand> command, const VectorColor& colour) {
    if (!command) {
        return;
    }
    const State& s = state();
    // An untinted command keeps only the colour's alpha, on white.
    VectorPaint paint = VectorPaint::colour(command->tinted() ? colour : VectorColor{1, 1, 1, colour.a});
    paint.multiplyAlpha(s.alpha);
    m_backend->text(std::move(command), s.composite, paint, s.scissor);
    m_textTriangles += 2;
    ++m_drawCalls;
}

void VectorContext::paintedText(std::unique_ptr<QueuedDrawCommand> command, bool stroke) {
    if (!command) {
        return;
    }
    const State& s = state();
    // The fill or stroke paint, gradients included, moved by the current transform, as a path's
    // paint is.
    VectorPaint paint = stroke ? s.stroke : s.fill;
    paint.transform = paint.transform.then(s.transform);
    paint.multiplyAlpha(s.alpha);
    m_backend->text(std::move(command), s.composite, paint, s.scissor);
    m_textTriangles += 2;
    ++m_drawCalls;
}

void VectorContext::image(std::unique_ptr<QueuedDrawCommand> command) {
    const State& s = state();
    // White paint carrying only the global alpha.
    const VectorPaint paint = VectorPaint::colour({1, 1, 1, s.alpha});
    m_backend->image(std::move(command), s.composite, paint, s.scissor);
    ++m_drawCalls;
}

}  // namespace tavix
