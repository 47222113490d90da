#include "runtime/render/vector/VectorGLBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/core/Log.h"
#include "runtime/render/gl/GLState.h"

namespace tavix {

namespace {

// The most vertices one call may span with 16-bit indices.
constexpr int kShortIndexReach = 65535;

bool isPowerOfTwo(int value) {
    return value > 0 && (value & (value - 1)) == 0;
}

void storeMatrix(std::array<float, 12>& out, const Transform2D& t) {
    out = {t.a, t.b, 0, 0, t.c, t.d, 0, 0, t.e, t.f, 1, 0};
}

std::array<float, 4> premultiplied(const VectorColor& c) {
    return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

GLenum glFactor(int factor) {
    switch (factor) {
        case BlendZero:
            return GL_ZERO;
        case BlendOne:
            return GL_ONE;
        case BlendSrcColor:
            return GL_SRC_COLOR;
        case BlendOneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendDstColor:
            return GL_DST_COLOR;
        case BlendOneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendSrcAlpha:
            return GL_SRC_ALPHA;
        case BlendOneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendDstAlpha:
            return GL_DST_ALPHA;
        case BlendOneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendSrcAlphaSaturate:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_INVALID_ENUM;
    }
}

}  // namespace

VectorGLBackend::VectorGLBackend(int flags, bool flip, GLuint targetFramebuffer, GLuint stencilRenderbuffer,
                                 std::shared_ptr<VectorShaderSet> shaders)
    : m_flags(flags),
      m_flip(flip),
      m_targetFramebuffer(targetFramebuffer),
      m_stencilRenderbuffer(stencilRenderbuffer),
      m_shaders(shaders ? std::move(shaders) : std::make_shared<VectorShaderSet>()) {}

VectorGLBackend::~VectorGLBackend() {
    if (m_vertexBuffer) {
        GLState::deleteBuffer(m_vertexBuffer);
    }
    if (m_indexBuffer) {
        GLState::deleteBuffer(m_indexBuffer);
    }
    for (const Texture& texture : m_textures) {
        if (texture.name && !(texture.flags & TextureNoDelete)) {
            GLState::deleteTexture(texture.name);
        }
    }
    deleteLayer(m_clipLayer);
    deleteLayer(m_clipMask);
    deleteLayer(m_shapeLayer);
    deleteLayer(m_canvasCopy);
}

void VectorGLBackend::checkError(const char* step) const {
    if (!(m_flags & Debug)) {
        return;
    }
    const GLenum error = GLState::getError();
    if (error != GL_NO_ERROR) {
        logMessage(LogError, "Error %08x after %s\n", error, step);
    }
}

bool VectorGLBackend::create() {
    checkError("init");
    if (!m_shaders->build((m_flags & Antialias) != 0)) {
        return false;
    }
    checkError("uniform locations");
    m_vertexBuffer = GLState::genBuffer();
    m_indexBuffer = GLState::genBuffer();
    const auto* extensions = reinterpret_cast<const char*>(GLState::getString(GL_EXTENSIONS));
    const std::string list = extensions ? extensions : "";
    setWideIndices((" " + list + " ").find(" GL_OES_element_index_uint ") != std::string::npos);
    m_derivatives = (" " + list + " ").find(" GL_OES_standard_derivatives ") != std::string::npos;
    m_softwareRaster = rendersInSoftware();
    checkError("create done");
    return true;
}

// ---- textures -----------------------------------------------------------------------------------

const VectorGLBackend::Texture* VectorGLBackend::findTexture(int image) const {
    if (image == 0) {
        return nullptr;
    }
    for (const Texture& texture : m_textures) {
        if (texture.id == image) {
            return &texture;
        }
    }
    return nullptr;
}

GLuint VectorGLBackend::textureName(int image) const {
    const Texture* texture = findTexture(image);
    return texture ? texture->name : 0;
}

int VectorGLBackend::createTexture(int type, int width, int height, int flags, const uint8_t* data) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    Texture* slot = nullptr;
    for (Texture& texture : m_textures) {
        if (texture.id == 0) {
            slot = &texture;
            break;
        }
    }
    if (!slot) {
        m_textures.emplace_back();
        slot = &m_textures.back();
    }
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        if (flags & (TextureRepeatX | TextureRepeatY)) {
            std::printf("Repeat X/Y is not supported for non power-of-two textures (%d x %d)\n", width,
                        height);
            flags &= ~(TextureRepeatX | TextureRepeatY);
        }
        if (flags & TextureGenerateMipmaps) {
            std::printf("Mip-maps is not support for non power-of-two textures (%d x %d)\n", width, height);
            flags &= ~TextureGenerateMipmaps;
        }
    }
    slot->id = ++m_lastTextureId;
    slot->name = GLState::genTexture();
    slot->width = width;
    slot->height = height;
    slot->type = type;
    slot->flags = flags;
    GLState::bindTexture(GL_TEXTURE_2D, slot->name);
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = type == TextureRGBA ? GL_RGBA : GL_LUMINANCE;
    GLState::texImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
                        GL_UNSIGNED_BYTE, data);
    const bool nearest = (flags & TextureNearest) != 0;
    GLint minFilter = nearest ? GL_NEAREST : GL_LINEAR;
    if (flags & TextureGenerateMipmaps) {
        minFilter = nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
    }
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                           (flags & TextureRepeatX) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                           (flags & TextureRepeatY) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (flags & TextureGenerateMipmaps) {
        GLState::generateMipmap(GL_TEXTURE_2D);
    }
    checkError("create tex");
    GLState::bindTexture(GL_TEXTURE_2D, 0);
    return slot->id;
}

bool VectorGLBackend::deleteTexture(int image) {
    for (Texture& texture : m_textures) {
        if (image != 0 && texture.id == image) {
            if (texture.name && !(texture.flags & TextureNoDelete)) {
                GLState::deleteTexture(texture.name);
            }
            texture = Texture();
            return true;
        }
    }
    return false;
}

bool VectorGLBackend::updateTexture(int image, int x, int y, int width, int height, const uint8_t* data) {
    const Texture* texture = findTexture(image);
    if (!texture || !data || y < 0 || height < 0 || y + height > texture->height) {
        return false;
    }
    (void)x;
    (void)width;
    const size_t texelBytes = texture->type == TextureRGBA ? 4 : 1;
    const uint8_t* rows = data + static_cast<size_t>(y) * static_cast<size_t>(texture->width) * texelBytes;
    GLState::bindTexture(GL_TEXTURE_2D, texture->name);
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = texture->type == TextureRGBA ? GL_RGBA : GL_LUMINANCE;
    GLState::texSubImage2D(GL_TEXTURE_2D, 0, 0, y, texture->width, height, format, GL_UNSIGNED_BYTE, rows);
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    GLState::bindTexture(GL_TEXTURE_2D, 0);
    return true;
}

bool VectorGLBackend::getTextureSize(int image, int& width, int& height) {
    const Texture* texture = findTexture(image);
    width = texture ? texture->width : 0;
    height = texture ? texture->height : 0;
    return texture != nullptr;
}

void VectorGLBackend::viewport(float width, float height) {
    m_view[0] = width;
    m_view[1] = height;
    queueSoftwareLayer();
    m_software.resize(static_cast<int>(width), static_cast<int>(height));
}

// ---- collecting calls ---------------------------------------------------------------------------

std::array<GLenum, 4> VectorGLBackend::blendFactors(const CompositeState& composite) const {
    std::array<GLenum, 4> blend{glFactor(composite.srcRGB), glFactor(composite.dstRGB),
                                glFactor(composite.srcAlpha), glFactor(composite.dstAlpha)};
    for (GLenum factor : blend) {
        if (factor == GL_INVALID_ENUM) {
            return {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        }
    }
    return blend;
}

FragmentRecord VectorGLBackend::convertPaint(const VectorPaint& paint, const ScissorState& scissor,
                                             float width, float fringe, float strokeThreshold) const {
    FragmentRecord record;
    record.innerColour = premultiplied(paint.inner);
    record.outerColour = premultiplied(paint.outer);
    if (scissor.extent[0] < -0.5f || scissor.extent[1] < -0.5f) {
        record.scissorExtent[0] = record.scissorExtent[1] = 1;
        record.scissorScale[0] = record.scissorScale[1] = 1;
    } else {
        const Transform2D& t = scissor.transform;
        storeMatrix(record.scissorMatrix, t.inverse());
        record.scissorExtent[0] = scissor.extent[0];
        record.scissorExtent[1] = scissor.extent[1];
        record.scissorScale[0] = std::sqrt(t.a * t.a + t.c * t.c) / fringe;
        record.scissorScale[1] = std::sqrt(t.b * t.b + t.d * t.d) / fringe;
    }
    record.extent[0] = paint.extent[0];
    record.extent[1] = paint.extent[1];
    record.strokeMultiplier = (width * 0.5f + fringe * 0.5f) / fringe;
    record.strokeThreshold = strokeThreshold;
    if (paint.image != 0) {
        const Texture* texture = findTexture(paint.image);
        if (!texture) {
            return record;
        }
        if (paint.kind == VectorPaint::Radial) {
            record.shaderType = ShaderGradientTexture;
            record.radius = paint.radius;
            record.feather = paint.feather;
        } else {
            record.shaderType = ShaderImage;
        }
        storeMatrix(record.paintMatrix, paint.transform.inverse());
        if (texture->type == TextureRGBA) {
            record.textureType = (texture->flags & TexturePremultiplied) ? 0 : 1;
        } else {
            record.textureType = 2;
        }
    } else {
        record.shaderType = ShaderBoxGradient;
        record.radius = paint.radius;
        record.feather = paint.feather;
        storeMatrix(record.paintMatrix, paint.transform.inverse());
    }
    return record;
}

void VectorGLBackend::appendPaths(Call& call, const PathCache& cache, bool withFill, bool withStroke) {
    for (const FlatPath& path : cache.paths) {
        PathRecord record;
        if (withFill && path.fillCount > 0) {
            record.fillOffset = static_cast<int>(m_vertices.size());
            record.fillCount = path.fillCount;
            record.fanReversed = path.fanReversed;
            m_vertices.insert(m_vertices.end(), cache.vertices.begin() + path.fillOffset,
                              cache.vertices.begin() + path.fillOffset + path.fillCount);
        }
        if (withStroke && path.strokeCount > 0) {
            record.strokeOffset = static_cast<int>(m_vertices.size());
            record.strokeCount = path.strokeCount;
            m_vertices.insert(m_vertices.end(), cache.vertices.begin() + path.strokeOffset,
                              cache.vertices.begin() + path.strokeOffset + path.strokeCount);
        }
        if (withFill && path.cornerCount > 0) {
            if ((m_vertices.size() - static_cast<size_t>(call.baseVertex)) % 2 != 0) {
                m_vertices.push_back(m_vertices.back());
            }
            record.cornerOffset = static_cast<int>(m_vertices.size());
            record.cornerCount = path.cornerCount;
            m_vertices.insert(m_vertices.end(), cache.vertices.begin() + path.cornerOffset,
                              cache.vertices.begin() + path.cornerOffset + path.cornerCount);
        }
        call.paths.push_back(static_cast<int>(m_paths.size()));
        m_paths.push_back(record);
    }
}

namespace {

// `record` with the added shader type `added` (ShaderNearestEdge, ShaderCornerCoverage).
FragmentRecord withAddedShader(FragmentRecord record, ShaderType added) {
    record.shaderType = static_cast<float>(static_cast<int>(record.shaderType) | added);
    return record;
}

// Drawing a set of paths once, through the stencil, looks like drawing them one after another only
// where overlaps cannot show. Such draws may also swap places, as every pixel they touch ends up
// that one colour.
bool unionLooksLikeEach(const VectorPaint& paint, const CompositeState& composite) {
    return overlapsHidden(paint, composite);
}

bool samePaint(const VectorGLBackend::MergeKey& a, const VectorGLBackend::MergeKey& b) {
    return a.paint == b.paint && a.composite == b.composite && a.scissor == b.scissor && a.fringe == b.fringe;
}

bool isFill(int type) {
    return type == VectorGLBackend::CallFill || type == VectorGLBackend::CallConvexFill;
}

bool isQuadCall(int type) {
    return type == VectorGLBackend::CallDisc || type == VectorGLBackend::CallRect;
}

// A run holds one open call of each class: fills, strokes, discs, rectangles.
int runClass(int type) {
    return isFill(type)                          ? 0
           : type == VectorGLBackend::CallStroke ? 1
           : type == VectorGLBackend::CallDisc   ? 2
                                                 : 3;
}

}  // namespace

// Convex fills and discs join the last call of the same paint (each blends by itself); stencil
// fills and strokes join only where their union looks like each drawn in turn, and then fills of
// any shape gather in one stencil call, strokes of one width in another and discs in a third, in
// the open run.
VectorGLBackend::Call* VectorGLBackend::mergeTarget(const MergeKey& key, int newVertices) {
    // Each draw of a whole-canvas composite acts on all that was drawn before it.
    if (key.composite.drawsThroughLayer() || key.alone) {
        return nullptr;
    }
    const bool asUnion = unionLooksLikeEach(key.paint, key.composite);
    for (auto it = m_open.rbegin(); it != m_open.rend(); ++it) {
        Call& call = m_calls[*it];
        const bool last = *it + 1 == m_calls.size();
        if (!samePaint(call.key, key) || call.key.alone) {
            continue;
        }
        const bool convexPair = last && key.type == CallConvexFill && call.type == CallConvexFill;
        const bool quads = (last || asUnion) && isQuadCall(key.type) && call.type == key.type;
        const bool fills = asUnion && isFill(key.type) && isFill(call.type);
        const bool strokes =
            asUnion && key.type == CallStroke && call.type == CallStroke && call.key.width == key.width;
        if (!convexPair && !fills && !strokes && !quads) {
            continue;
        }
        // With 16-bit indices a call reaches at most 65535 vertices past its base; each fill
        // brings a cover rectangle of six more.
        if (!wideIndices() &&
            static_cast<int>(m_vertices.size() + call.covers.size() * 6) + newVertices + 6 - call.baseVertex >
                kShortIndexReach) {
            return nullptr;
        }
        if (isFill(key.type) && key.type != call.type) {
            call.type = CallFill;
        }
        return &call;
    }
    return nullptr;
}

VectorGLBackend::Call& VectorGLBackend::newCall(CallType type, const MergeKey* key) {
    // A run keeps its calls open while the same opaque paint goes on, without a second call of a
    // class it has; with 16-bit indices every call keeps to a range of its own.
    bool continuesRun = key && (isFill(type) || type == CallStroke || isQuadCall(type)) && wideIndices() &&
                        !m_open.empty() && unionLooksLikeEach(key->paint, key->composite);
    for (size_t index : m_open) {
        const Call& open = m_calls[index];
        if (!continuesRun || !samePaint(open.key, *key) || runClass(open.type) == runClass(type)) {
            continuesRun = false;
        }
    }
    if (!continuesRun) {
        finishOpenCalls();
    }
    Call call;
    call.type = type;
    if (key && key->composite.drawsThroughLayer()) {
        call.wholeCanvas = true;
        appendViewQuad();
    }
    call.uniformOffset = static_cast<int>(m_uniforms.size());
    call.baseVertex = wideIndices() ? 0 : static_cast<int>(m_vertices.size());
    if (key) {
        call.key = *key;
    }
    m_calls.push_back(call);
    m_open.push_back(m_calls.size() - 1);
    return m_calls.back();
}

void VectorGLBackend::finishOpenCalls() {
    for (size_t index : m_open) {
        finishCall(m_calls[index]);
    }
    m_open.clear();
}

void VectorGLBackend::finishCall(Call& call) {
    if (call.finished) {
        return;
    }
    call.finished = true;
    const uint32_t base = static_cast<uint32_t>(call.baseVertex);
    if (call.type == CallFill || call.type == CallConvexFill || call.type == CallPushClip ||
        call.type == CallPolygon) {
        call.fillIndexOffset = static_cast<int>(m_indices.size());
        for (int index : call.paths) {
            const PathRecord& path = m_paths[static_cast<size_t>(index)];
            const uint32_t first = static_cast<uint32_t>(path.fillOffset) - base;
            const uint32_t turn = path.fanReversed ? 1 : 0;
            for (int k = 1; k + 1 < path.fillCount; ++k) {
                m_indices.push_back(first);
                m_indices.push_back(first + static_cast<uint32_t>(k) + turn);
                m_indices.push_back(first + static_cast<uint32_t>(k) + 1 - turn);
            }
        }
        call.fillIndexCount = static_cast<int>(m_indices.size()) - call.fillIndexOffset;
    }
    if (isQuadCall(call.type)) {
        call.fillIndexOffset = static_cast<int>(m_indices.size());
        for (int index : call.paths) {
            uint32_t first = static_cast<uint32_t>(m_paths[static_cast<size_t>(index)].fillOffset) - base;
            if (call.type == CallRect) {
                first /= 2;  // two vertices' room a corner
            }
            for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) {
                m_indices.push_back(first + corner);
            }
        }
        call.fillIndexCount = static_cast<int>(m_indices.size()) - call.fillIndexOffset;
    }
    if (call.type == CallFill || call.type == CallConvexFill || call.type == CallStroke ||
        call.type == CallPushClip) {
        call.stripIndexOffset = static_cast<int>(m_indices.size());
        bool firstStrip = true;
        for (int index : call.paths) {
            const PathRecord& path = m_paths[static_cast<size_t>(index)];
            if (path.strokeCount == 0) {
                continue;
            }
            const uint32_t first = static_cast<uint32_t>(path.strokeOffset) - base;
            if (!firstStrip) {
                // Two repeated indices join the strips through degenerate triangles.
                m_indices.push_back(m_indices.back());
                m_indices.push_back(first);
            }
            for (int k = 0; k < path.strokeCount; ++k) {
                m_indices.push_back(first + static_cast<uint32_t>(k));
            }
            firstStrip = false;
        }
        call.stripIndexCount = static_cast<int>(m_indices.size()) - call.stripIndexOffset;
    }
    if (call.type == CallFill || call.type == CallConvexFill) {
        call.cornerIndexOffset = static_cast<int>(m_indices.size());
        for (int index : call.paths) {
            const PathRecord& path = m_paths[static_cast<size_t>(index)];
            // Two vertices' room a corner, four corners a patch.
            const uint32_t first = (static_cast<uint32_t>(path.cornerOffset) - base) / 2;
            for (uint32_t patch = 0; patch < static_cast<uint32_t>(path.cornerCount) / 8; ++patch) {
                for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) {
                    m_indices.push_back(first + patch * 4 + corner);
                }
            }
        }
        call.cornerIndexCount = static_cast<int>(m_indices.size()) - call.cornerIndexOffset;
    }
    if (call.type == CallFill) {
        // Every fill of the call is covered by its own bounds, not all by their union: far fewer
        // pixels to test when the paths lie apart. A pixel two covers share is drawn once, as the
        // first cover clears the stencil under it.
        call.triangleOffset = static_cast<int>(m_vertices.size()) - call.baseVertex;
        call.triangleCount = static_cast<int>(call.covers.size()) * 6;
        for (const auto& b : call.covers) {
            m_vertices.push_back({b[0], b[3], 0.5f, 1.0f});
            m_vertices.push_back({b[2], b[3], 0.5f, 1.0f});
            m_vertices.push_back({b[2], b[1], 0.5f, 1.0f});
            m_vertices.push_back({b[0], b[3], 0.5f, 1.0f});
            m_vertices.push_back({b[2], b[1], 0.5f, 1.0f});
            m_vertices.push_back({b[0], b[1], 0.5f, 1.0f});
        }
    }
}

namespace {

int fillVertexCount(const PathCache& cache) {
    int count = 0;
    for (const FlatPath& path : cache.paths) {
        // A path's corner patches may take one vertex more to start on an even offset.
        count += path.fillCount + path.strokeCount + (path.cornerCount > 0 ? path.cornerCount + 1 : 0);
    }
    return count;
}

}  // namespace

void VectorGLBackend::fill(const VectorPaint& paint, const CompositeState& composite,
                           const ScissorState& scissor, float fringe, const PathCache& cache) {
    const int vertices = fillVertexCount(cache);
    if (vertices == 0) {
        return;
    }
    queueSoftwareLayer();
    if (!wideIndices() && vertices + 6 > kShortIndexReach) {
        logMessage(LogError, "canvas: a path of %d vertices is too large to draw", vertices);
        return;
    }
    MergeKey key;
    const bool direct = cache.paths.size() == 1 && (cache.paths[0].convex || cache.paths[0].centreFan);
    key.type = direct ? CallConvexFill : CallFill;
    key.paint = paint;
    key.composite = composite;
    key.scissor = scissor;
    key.fringe = fringe;
    const bool evenOdd = cache.fillRule == FillRule::EvenOdd && !direct;
    const bool crosses = cache.crosses && !direct && fringe > 0;
    key.alone = evenOdd || !cache.windsOneWay || crosses;
    Call* call = mergeTarget(key, vertices);
    if (!call) {
        call = &newCall(key.type, &key);
        call->evenOdd = evenOdd;
        call->image = paint.image;
        call->blend = blendFactors(composite);
        // Every fill call has the stencil record first, so a convex call can turn into a stencil
        // one when a concave path joins it.
        FragmentRecord stencil;
        stencil.strokeThreshold = -1;
        stencil.shaderType = ShaderStencilFill;
        m_uniforms.push_back(stencil);
        m_uniforms.push_back(convertPaint(paint, scissor, fringe, fringe, -1));
        if (crosses) {
            call->nearestFringe = true;
            m_uniforms.push_back(withAddedShader(m_uniforms.back(), ShaderNearestEdge));
        } else {
            // Crossing fills have no corner patches: their third record draws the fringes.
            m_uniforms.push_back(withAddedShader(m_uniforms.back(), ShaderCornerCoverage));
        }
    }
    // The cover clears the stencil: where fringes cross, it also clears the bit that marks them
    // drawn, out to where they reach.
    const float reach = crosses ? 2 * fringe : 0;
    call->covers.push_back(
        {cache.bounds[0] - reach, cache.bounds[1] - reach, cache.bounds[2] + reach, cache.bounds[3] + reach});
    appendPaths(*call, cache, true, true);
}

void VectorGLBackend::stroke(const VectorPaint& paint, const CompositeState& composite,
                             const ScissorState& scissor, float fringe, float strokeWidth,
                             const PathCache& cache) {
    const int vertices = fillVertexCount(cache);
    if (vertices == 0) {
        return;
    }
    queueSoftwareLayer();
    if (!wideIndices() && vertices > kShortIndexReach) {
        logMessage(LogError, "canvas: a stroke of %d vertices is too large to draw", vertices);
        return;
    }
    MergeKey key;
    key.type = CallStroke;
    key.paint = paint;
    key.composite = composite;
    key.scissor = scissor;
    key.fringe = fringe;
    key.width = strokeWidth;
    Call* call = mergeTarget(key, vertices);
    if (!call) {
        call = &newCall(CallStroke, &key);
        call->image = paint.image;
        call->blend = blendFactors(composite);
        // Where overlaps cannot show, the stroke is drawn in one pass.
        call->stencilled = (m_flags & StencilStrokes) && !unionLooksLikeEach(paint, composite);
        m_uniforms.push_back(convertPaint(paint, scissor, strokeWidth, fringe, -1.0f));
        m_uniforms.push_back(convertPaint(paint, scissor, strokeWidth, fringe, 1.0f - 0.5f / 255.0f));
    }
    appendPaths(*call, cache, false, true);
}

bool VectorGLBackend::quadCall(CallType type, ShaderType shader, const VectorPaint& paint,
                               const CompositeState& composite, const ScissorState& scissor, float fringe,
                               const Vertex (&corners)[4], const float* halfSize) {
    MergeKey key;
    key.type = type;
    key.paint = paint;
    // A plain colour is the same whatever transform it was set under: quads drawn under
    // different ones still join.
    if (paint.image == 0 && paint.inner == paint.outer) {
        key.paint.transform = Transform2D();
    }
    key.composite = composite;
    key.scissor = scissor;
    key.fringe = fringe;
    // With half sizes each corner takes two vertices' room, on an even offset from the call's base.
    Call* call = mergeTarget(key, halfSize ? 9 : 4);
    if (!call) {
        call = &newCall(type, &key);
        call->blend = blendFactors(composite);
        call->image = paint.image;
        // Replacing where drawn leaves out the quad's pixels the rectangle does not reach: the
        // coverage programs discard them.
        const bool replace = composite.replacesWhereDrawn();
        FragmentRecord record =
            convertPaint(paint, scissor, fringe, fringe, replace ? kLeastReplacedCoverage : -1.0f);
        // Other paints keep their own shader and take the rectangle's coverage in it.
        const bool plain = paint.image == 0 && paint.inner == paint.outer && !replace;
        record.shaderType = plain
                                ? static_cast<float>(shader)
                                : static_cast<float>(static_cast<int>(record.shaderType) | ShaderBoxCoverage);
        m_uniforms.push_back(record);
    }
    PathRecord record;
    if (halfSize) {
        if ((m_vertices.size() - static_cast<size_t>(call->baseVertex)) % 2 != 0) {
            m_vertices.push_back({});
        }
        record.fillOffset = static_cast<int>(m_vertices.size());
        record.fillCount = 8;
        for (const Vertex& corner : corners) {
            m_vertices.push_back(corner);
            m_vertices.push_back({halfSize[0], halfSize[1], 0, 0});
        }
    } else {
        record.fillOffset = static_cast<int>(m_vertices.size());
        record.fillCount = 4;
        m_vertices.insert(m_vertices.end(), std::begin(corners), std::end(corners));
    }
    call->paths.push_back(static_cast<int>(m_paths.size()));
    m_paths.push_back(record);
    return true;
}

namespace {

// Quads that give their own edge coverage: plain colours with anti-aliasing.
bool plainQuadPaint(int flags, bool derivatives, const VectorPaint& paint, float fringe) {
    return (flags & VectorGLBackend::Antialias) && derivatives && paint.image == 0 &&
           paint.inner == paint.outer && fringe > 0;
}

}  // namespace

bool VectorGLBackend::coverageShapeTakes(const CompositeState& composite) {
    return composite.clearsOutside || composite.replacesWhereDrawn() ||
           ((composite.dstRGB == BlendOne || composite.dstRGB == BlendOneMinusSrcAlpha) &&
            (composite.dstAlpha == BlendOne || composite.dstAlpha == BlendOneMinusSrcAlpha));
}

// Drawn as a quad whose texture coordinates reach 1 on the circle, the shader giving the edge its
// coverage: two triangles where a tessellated circle takes dozens. Plain colours over what is
// there only, so that the quad's corners leave the target as it was.
bool VectorGLBackend::disc(const VectorPaint& paint, const CompositeState& composite,
                           const ScissorState& scissor, float fringe, float x, float y, float radius) {
    if (drawsInSoftware(paint, composite, scissor, fringe) &&
        m_software.fillDisc(paint.inner, x, y, radius)) {
        return true;
    }
    queueSoftwareLayer();
    if (!plainQuadPaint(m_flags, m_derivatives, paint, fringe) ||
        !(composite == CompositeState::forOperation(0)) || !(radius > 0)) {
        return false;
    }
    const float half = radius + fringe;
    const float reach = half / radius;
    const Vertex corners[4] = {{x - half, y + half, -reach, reach},
                               {x + half, y + half, reach, reach},
                               {x + half, y - half, reach, -reach},
                               {x - half, y - half, -reach, -reach}};
    return quadCall(CallDisc, ShaderDisc, paint, composite, scissor, fringe, corners);
}

// Two triangles where a fill with its anti-aliased fringe takes ten; the shader gives each pixel
// the part of it the rectangle covers. Small rectangles only: their cost is in triangles, while a
// large one's is in pixels, which the fill's interior shades for less. The quad reaches a fringe
// past the edges, so only operations that leave the target as it is where nothing is drawn take it
// (whole-canvas ones draw over a cleared target or layer, so they do too).
// A rectangle under two pixels across takes the quad with any paint and operation: a fill's
// fringes would overlap in its middle and blend twice there, where the quad's coverage takes
// both edges at once.
bool VectorGLBackend::rectangle(const VectorPaint& paint, const CompositeState& composite,
                                const ScissorState& scissor, float fringe, const Transform2D& transform,
                                float x, float y, float w, float h) {
    // Pixels per unit along each side.
    const float alongX = std::hypot(transform.a, transform.b);
    const float alongY = std::hypot(transform.c, transform.d);
    if (!(m_flags & Antialias) || !(fringe > 0) || !coverageShapeTakes(composite) || !(alongX > 1e-6f) ||
        !(alongY > 1e-6f) || !std::isfinite(x + y + w + h)) {
        return false;
    }
    const float det = std::abs(transform.a * transform.d - transform.b * transform.c);
    const bool thin = std::abs(w) * det / alongY < 2 * fringe || std::abs(h) * det / alongX < 2 * fringe;
    if (!thin && (!plainQuadPaint(m_flags, m_derivatives, paint, fringe) || composite.replacesWhereDrawn())) {
        return false;
    }
    const float halfW = std::abs(w) * 0.5f;
    const float halfH = std::abs(h) * 0.5f;
    if (halfW == 0 || halfH == 0) {
        return true;  // covers nothing
    }
    // Axis-aligned rectangles of any size; the layer takes turned ones as paths.
    if (drawsInSoftware(paint, composite, scissor, fringe) && transform.b == 0 && transform.c == 0 &&
        composite == CompositeState::forOperation(0)) {
        float x0, y0, x1, y1;
        transform.apply(x, y, x0, y0);
        transform.apply(x + w, y + h, x1, y1);
        m_software.fillRect(paint.inner, x0, y0, x1, y1);
        return true;
    }
    // A turned one takes its exact area: the quad's coverage holds for upright sides only.
    if (thin && (transform.b != 0 || transform.c != 0)) {
        PolygonPoint corners[4];
        const float xs[4] = {x, x + w, x + w, x};
        const float ys[4] = {y, y, y + h, y + h};
        for (int i = 0; i < 4; ++i) {
            transform.apply(xs[i], ys[i], corners[i].x, corners[i].y);
        }
        if (thinConvexPolygon(paint, composite, scissor, fringe, corners, 4)) {
            return true;
        }
    }
    queueSoftwareLayer();
    constexpr float kLargestQuadArea = 2048;  // pixels
    if (!thin && 4 * halfW * halfH * alongX * alongY > kLargestQuadArea) {
        return false;
    }
    const float cx = x + w * 0.5f;
    const float cy = y + h * 0.5f;
    const float outX = halfW + fringe / alongX;
    const float outY = halfH + fringe / alongY;
    // Pixels per unit across each pair of sides (differs from along them under a skew), so that
    // the shader gets distances and half sizes in pixels without derivatives.
    const float acrossX = det / alongY;
    const float acrossY = det / alongX;
    const float xs[4] = {-outX, outX, outX, -outX};
    const float ys[4] = {outY, outY, -outY, -outY};
    Vertex corners[4];
    for (int i = 0; i < 4; ++i) {
        transform.apply(cx + xs[i], cy + ys[i], corners[i].x, corners[i].y);
        corners[i].u = xs[i] * acrossX;
        corners[i].v = ys[i] * acrossY;
    }
    const float halfSize[2] = {halfW * acrossX, halfH * acrossY};
    // The corners go round one way on screen, also where the transform mirrors them.
    if (transform.a * transform.d - transform.b * transform.c < 0) {
        std::swap(corners[1], corners[3]);
    }
    return quadCall(CallRect, ShaderBox, paint, composite, scissor, fringe, corners, halfSize);
}

void VectorGLBackend::clip(const CompositeState& composite, const PathCache& cache, bool antialiased) {
    queueSoftwareLayer();
    m_clipped = true;
    ++m_openClips;
    m_antialiasedClips = m_antialiasedClips || antialiased;
    Call& call = newCall(CallPushClip, nullptr);
    call.blend = blendFactors(composite);
    call.antialiased = antialiased;
    call.evenOdd = cache.fillRule == FillRule::EvenOdd;
    call.nearestFringe = antialiased && cache.crosses;
    for (const FlatPath& path : cache.paths) {
        PathRecord record;
        record.fanReversed = path.fanReversed;
        const int offset = antialiased ? path.fillOffset : path.clipOffset;
        const int count = antialiased ? path.fillCount : path.clipCount;
        if (count > 0) {
            record.fillOffset = static_cast<int>(m_vertices.size());
            record.fillCount = count;
            m_vertices.insert(m_vertices.end(), cache.vertices.begin() + offset,
                              cache.vertices.begin() + offset + count);
        }
        if (antialiased && path.strokeCount > 0) {
            record.strokeOffset = static_cast<int>(m_vertices.size());
            record.strokeCount = path.strokeCount;
            m_vertices.insert(m_vertices.end(), cache.vertices.begin() + path.strokeOffset,
                              cache.vertices.begin() + path.strokeOffset + path.strokeCount);
        }
        call.paths.push_back(static_cast<int>(m_paths.size()));
        m_paths.push_back(record);
    }
    // What the clip may reach, its fringe included: the mask is made and applied only there.
    const bool empty = cache.paths.empty() || cache.bounds[0] > cache.bounds[2];
    call.covers.push_back(empty ? std::array<float, 4>{0, 0, 0, 0}
                                : std::array<float, 4>{cache.bounds[0] - 1, cache.bounds[1] - 1,
                                                       cache.bounds[2] + 1, cache.bounds[3] + 1});
    // The stencil record, then plain white: the mask takes the fringe's coverage as its alpha.
    FragmentRecord record;
    record.strokeThreshold = -1;
    record.shaderType = ShaderStencilFill;
    m_uniforms.push_back(record);
    m_uniforms.push_back(convertPaint(VectorPaint::colour({1, 1, 1, 1}), ScissorState(), 1, 1, -1));
    if (call.nearestFringe) {
        m_uniforms.push_back(withAddedShader(m_uniforms.back(), ShaderNearestEdge));
    }
    finishOpenCalls();
    appendViewQuad();
}

void VectorGLBackend::resetClip() {
    queueSoftwareLayer();
    m_openClips = std::max(0, m_openClips - 1);
    newCall(CallPopClip, nullptr);
    finishOpenCalls();
}

void VectorGLBackend::queueCommand(CallType type, std::unique_ptr<QueuedDrawCommand> command,
                                   const CompositeState& composite, const VectorPaint& paint,
                                   const ScissorState& scissor) {
    if (!command) {
        return;
    }
    if (type == CallText && command->tinted() && drawsInSoftware(paint, composite, scissor, 1) &&
        command->drawInto(m_software, paint.inner)) {
        return;
    }
    // (The layer's own command comes through here with the layer already empty.)
    queueSoftwareLayer();
    m_commandVertices += command->vertexCount();
    MergeKey key;
    key.type = type;
    key.paint = paint;
    key.composite = composite;
    key.scissor = scissor;
    // Text right after text of the same paint may join its command.
    if (!m_calls.empty() && !m_commands.empty() && !composite.drawsThroughLayer()) {
        const Call& last = m_calls.back();
        if (last.type == type && samePaint(last.key, key) && m_commands.back() &&
            m_commands.back()->merge(*command)) {
            return;
        }
    }
    Call& call = newCall(type, &key);
    call.image = static_cast<int>(m_commands.size());
    call.blend = blendFactors(composite);
    FragmentRecord record = convertPaint(paint, scissor, 1, 1, -1);
    if (type == CallText && paint.image != 0 && findTexture(paint.image)) {
        // Text under a gradient: the command's texture is coverage, the paint's colours come from
        // the gradient as for a path.
        record.shaderType =
            static_cast<int>(record.shaderType) == ShaderImage ? ShaderCoverageImage : ShaderCoverageGradient;
    } else {
        record.shaderType = command->tinted()  ? ShaderCoverage
                            : type == CallText ? ShaderText
                                               : ShaderTexture;
    }
    m_commands.push_back(std::move(command));
    m_uniforms.push_back(record);
    finishOpenCalls();
}

void VectorGLBackend::text(std::unique_ptr<QueuedDrawCommand> command, const CompositeState& composite,
                           const VectorPaint& paint, const ScissorState& scissor) {
    queueCommand(CallText, std::move(command), composite, paint, scissor);
}

void VectorGLBackend::image(std::unique_ptr<QueuedDrawCommand> command, const CompositeState& composite,
                            const VectorPaint& paint, const ScissorState& scissor) {
    queueCommand(CallImage, std::move(command), composite, paint, scissor);
}

// Layers are made at the flush, where the target's GL context is current, and follow the view's size.
void VectorGLBackend::ensureLayer(Layer& layer) {
    const int width = std::max(1, static_cast<int>(m_view[0]));
    const int height = std::max(1, static_cast<int>(m_view[1]));
    if (layer.framebuffer && layer.width == width && layer.height == height) {
        return;
    }
    if (!layer.framebuffer) {
        layer.framebuffer = GLState::genFramebuffer();
        layer.texture = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, layer.texture);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        GLState::bindTexture(GL_TEXTURE_2D, layer.texture);
    }
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLState::bindTexture(GL_TEXTURE_2D, 0);
    layer.width = width;
    layer.height = height;
    GLState::bindFramebuffer(GL_FRAMEBUFFER, layer.framebuffer);
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer.texture, 0);
    GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                     m_stencilRenderbuffer);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, m_targetFramebuffer);
}

void VectorGLBackend::deleteLayer(Layer& layer) {
    if (layer.framebuffer) {
        GLState::deleteFramebuffer(layer.framebuffer);
    }
    if (layer.texture) {
        GLState::deleteTexture(layer.texture);
    }
    layer = Layer();
}

// The layer texture maps 1:1 onto the view.
void VectorGLBackend::appendViewQuad() {
    if (m_viewQuad >= 0) {
        return;
    }
    const float w = static_cast<float>(std::max(1, static_cast<int>(m_view[0])));
    const float h = static_cast<float>(std::max(1, static_cast<int>(m_view[1])));
    m_viewQuad = static_cast<int>(m_vertices.size());
    m_vertices.push_back({0, h, 0, 1});
    m_vertices.push_back({w, h, 1, 1});
    m_vertices.push_back({w, 0, 1, 0});
    m_vertices.push_back({0, h, 0, 1});
    m_vertices.push_back({w, 0, 1, 0});
    m_vertices.push_back({0, 0, 0, 0});
}

void VectorGLBackend::resetFrame() {
    m_calls.clear();
    m_paths.clear();
    m_vertices.clear();
    m_indices.clear();
    m_uniforms.clear();
    m_polygonPoints.clear();
    m_commands.clear();
    m_commandVertices = 0;
    m_clipStack.clear();
    m_clipLayer.active = false;
    m_clipLayer.dirty = false;
    m_viewQuad = -1;
    m_clipped = false;
    m_openClips = 0;
    m_antialiasedClips = false;
    m_open.clear();
}

void VectorGLBackend::cancel() {
    m_software.clear();
    resetFrame();
}

std::unique_ptr<VectorContext> createRenderer(int flags, bool flip, GLuint targetFramebuffer,
                                              GLuint stencilRenderbuffer,
                                              std::shared_ptr<VectorShaderSet> shaders) {
    return VectorContext::create(std::make_unique<VectorGLBackend>(flags, flip, targetFramebuffer,
                                                                   stencilRenderbuffer, std::move(shaders)));
}

}  // namespace tavix
