#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <memory>

namespace tavix {

// The fragment uniform record of one call: 11 vec4 in the order the shader reads them. Matrices
// are stored as three columns (a, b, 0, 0), (c, d, 0, 0), (e, f, 1, 0).
struct FragmentRecord {
    static constexpr int kVectors = 11;

    std::array<float, 12> scissorMatrix{};
    std::array<float, 12> paintMatrix{};
    std::array<float, 4> innerColour{};
    std::array<float, 4> outerColour{};
    float scissorExtent[2] = {0, 0};
    float scissorScale[2] = {0, 0};
    float extent[2] = {0, 0};
    float radius = 0;
    float feather = 0;
    float strokeMultiplier = 0;
    float strokeThreshold = 0;
    float textureType = 0;
    float shaderType = 0;

    const float* data() const { return scissorMatrix.data(); }
};
static_assert(sizeof(FragmentRecord) == FragmentRecord::kVectors * 16, "the record is 11 packed vec4");

// Shader types of the record.
enum ShaderType : int {
    ShaderBoxGradient = 0,
    ShaderImage = 1,
    ShaderStencilFill = 2,
    ShaderTriangles = 3,
    ShaderGradientTexture = 4,
    ShaderText = 5,
    ShaderTexture = 6,
    ShaderDisc = 8,
    ShaderCoverage = 9,
    ShaderBox = 10,
    // Text coverage painted as ShaderImage and ShaderGradientTexture paint a path.
    ShaderCoverageImage = 11,
    ShaderCoverageGradient = 12,
    // A layer blended over a copy of the canvas by a blend mode (programs of their own: blender()).
    ShaderBlendLayer = 13,
    // Added to ShaderBoxGradient, ShaderImage or ShaderGradientTexture: a rectangle drawn as one
    // quad, its coverage from its half sizes (attribute 2) as ShaderBox's.
    ShaderBoxCoverage = 64,
    // Added to any path paint: a thin convex polygon drawn over the pixels it reaches, its coverage
    // from the polygon's points (the program's polygon uniforms).
    ShaderPolygonCoverage = 128,
    // Added to a path paint drawing a fill's fringe: it discards the fringe where it lies as far as
    // the stroke threshold from its edge or farther (in fringe widths), and where it covers nothing.
    ShaderNearestEdge = 256,
    // Added to a path paint drawing a fill's corner patches: each pixel takes the part of it inside
    // the corner (attribute 2 the directions of the corner's edges, tcoord the offset from its point).
    ShaderCornerCoverage = 512,
};

// One program of the vector renderer's GL back end, with its uniform locations. Attribute 0 is
// "vertex" (x, y in canvas pixels) and 1 is "tcoord" (u, v).
class VectorShader {
public:
    VectorShader() = default;
    ~VectorShader();
    VectorShader(const VectorShader&) = delete;
    VectorShader& operator=(const VectorShader&) = delete;

    // Compiles and links with `options` between the header and the body; false (logged) on failure.
    bool build(const char* options);

    GLuint program() const { return m_program; }
    GLint viewSize() const { return m_viewSize; }
    GLint texture() const { return m_texture; }
    // The second unit's sampler (a gradient under text coverage); -1 in programs without one.
    GLint paintTexture() const { return m_paintTexture; }
    GLint fragment() const { return m_fragment; }
    GLint flipY() const { return m_flipY; }
    // The thin polygon's points and sides; -1 in programs without them.
    GLint polygon() const { return m_polygon; }
    GLint polygonSides() const { return m_polygonSides; }

private:
    // The shader made; `compiled` tells whether it compiled (failures are logged).
    static GLuint compile(GLenum type, const char* kind, const char* options, const char* body,
                          bool& compiled);

    GLuint m_program = 0;
    GLuint m_vertexShader = 0;
    GLuint m_fragmentShader = 0;
    GLint m_viewSize = -1;
    GLint m_texture = -1;
    GLint m_paintTexture = -1;
    GLint m_fragment = -1;
    GLint m_flipY = -1;
    GLint m_polygon = -1;
    GLint m_polygonSides = -1;
};

// The back end's programs: one source, built once per kind of fragment record that uses it, so
// each keeps only the code its records need (llvmpipe pays for every branch of a general one).
class VectorShaderSet {
public:
    static constexpr int kVariants = 1024;

    // Builds the general program the records of plain fills use; false (logged) when it fails.
    bool build(bool edgeAntialias);
    // The program for `record`, built on first use; null when it does not build.
    VectorShader* forRecord(const FragmentRecord& record);
    static int variantOf(const FragmentRecord& record);
    // The program blending a layer over the canvas' copy by blend mode `mode` (1-15, as
    // CompositeState::blendMode), built on first use; null when it does not build.
    static constexpr int kBlendModes = 15;
    VectorShader* blender(int mode);

    // The set of every back end drawing on the GL context `contextId` with `edgeAntialias`:
    // programs are objects of the context's share group, so one compile and link serves all its
    // canvases (games make many small ones for text). It lives while a back end holds it; the last
    // one lets it go with the context current, as it does its own buffers.
    static std::shared_ptr<VectorShaderSet> sharedOn(int contextId, bool edgeAntialias);

private:
    VectorShader* variant(int key);

    bool m_edgeAntialias = true;
    std::array<std::unique_ptr<VectorShader>, kVariants> m_variants;
    std::array<bool, kVariants> m_failed{};
    std::array<std::unique_ptr<VectorShader>, kBlendModes> m_blenders;
    std::array<bool, kBlendModes> m_blenderFailed{};
};

}  // namespace tavix
