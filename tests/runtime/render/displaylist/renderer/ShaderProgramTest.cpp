// Each built-in program of the display list drawn on one quad over the screen, against the same
// formula worked out on the CPU; and the program cache.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "runtime/render/displaylist/renderer/ProgramCache.h"
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLTexture.h"
#include "tests/runtime/render/displaylist/renderer/RendererGLFixture.h"

namespace tavix::displaylisttest {
namespace {

// Draws each shader slot once over the 64 x 64 screen through a quad, buffers and uniforms set up
// by hand, and checks the centre pixel of each of the 16 x 16 texels against a CPU formula.
// ShaderPrograms::draw sets GL state in this order: current context, default framebuffer, textures
// on units 1 and 0, buffers, the program from the renderer's cache, attributes and uniforms
// matched by name, then one drawElements with blending off, then the screen read back. The two
// last tests exercise ProgramCache directly.
constexpr int kTexels = 16;  // each texel covers 4 x 4 screen pixels

using Colour = std::array<float, 4>;
using Uniforms = std::map<std::string, std::vector<float>>;

// Maps each byte to 0..1 by dividing by 255, so 128 becomes about 0.502.
Colour toColour(const Pixel& p) {
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Clamps before rounding so that expectations outside 0..1 saturate to 0 or 255, as a framebuffer
// write does; 0.502 * 255 rounds back to 128.
Pixel toPixel(const Colour& c) {
    Pixel p;
    for (size_t i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255));
    }
    return p;
}

// Fixture that drives the renderer's own GL context and program cache directly, without going
// through the display list.
class ShaderPrograms : public RendererGLTest {
protected:
    using Texels = std::function<Pixel(int, int)>;

    // Draws a quad over the whole screen with program `slot`: `texture` on unit 0 and `mask` (when
    // given) on unit 1, sampled nearest and clamped; every vertex coloured `vertexColour`; no
    // blending. The screen afterwards.
    oskit::gl::Image draw(ShaderSlot slot, const Texels& texture, const Texels* mask, Pixel vertexColour,
                          const Uniforms& uniforms) {
        // The context is made current before any GL call, so the textures, buffers and program
        // below all belong to it; binding framebuffer null draws to the default one that screen()
        // reads back.
        WebGLContext& gl = *renderer->glContext();
        gl.makeCurrent();
        gl.bindFramebuffer(GL_FRAMEBUFFER, nullptr);
        gl.viewport(0, 0, kSize, kSize);
        auto colourTexture = makeTexture(texture);
        // Declared outside the branch so the mask texture stays in scope until drawElements has
        // run.
        ObjectRef<WebGLTexture> maskTexture;
        if (mask) {
            maskTexture = makeTexture(*mask);
            // The mask goes to unit 1 and the active unit returns to 0, so the colour texture
            // bound next lands on unit 0, matching the sampler values set below (uSampler 0,
            // uSamplerAlphaMask 1).
            gl.activeTexture(GL_TEXTURE1);
            gl.bindTexture(GL_TEXTURE_2D, maskTexture.get());
            gl.activeTexture(GL_TEXTURE0);
        }
        gl.bindTexture(GL_TEXTURE_2D, colourTexture.get());
        uint32_t colour;
        // Copying the bytes keeps their R, G, B, A order in memory, which is what the normalised
        // unsigned-byte attribute at offset 16 reads.
        std::memcpy(&colour, vertexColour.data(), 4);
        // Four floats plus one 32-bit colour make 20 bytes; the stride of 20 and offsets 0, 8 and
        // 16 below depend on this layout.
        struct Vertex {
            float x, y, u, v;
            uint32_t colour;
        };
        const float s = kSize;
        // Positions are in screen pixels with uv 0..1; since expectTexels reads texel row 0 from
        // the top of the screen, these positions with projectionVector must put v = 0 at the top.
        const Vertex vertices[4] = {{0, 0, 0, 0, colour}, {s, 0, 1, 0, colour}, {s, s, 1, 1, colour}, {0, s, 0, 1, colour}};
        // Two triangles, 0-1-2 and 0-2-3, cover the quad.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        auto vertexBuffer = ObjectRef<WebGLBuffer>::adopt(WebGLBuffer::create());
        auto indexBuffer = ObjectRef<WebGLBuffer>::adopt(WebGLBuffer::create());
        gl.bindBuffer(GL_ARRAY_BUFFER, vertexBuffer.get());
        gl.bufferDataRaw(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
        gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer.get());
        gl.bufferDataRaw(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
        // A link failure is reported with the slot's name, but drawing still goes on.
        ProgramRecord& program = renderer->programs()->getProgram(slot);
        EXPECT_TRUE(program.linked) << shaderSource(slot).name;
        gl.useProgram(program.program.get());
        // Any attribute other than position and texture coordinate is taken to be the colour: four
        // normalised bytes at offset 16.
        for (const ProgramRecord::Attribute& attribute : program.attributes) {
            const auto index = static_cast<GLuint>(attribute.location);
            if (attribute.name == "aVertexPosition") {
                gl.vertexAttribPointer(index, 2, GL_FLOAT, false, 20, 0);
            } else if (attribute.name == "aTextureCoord") {
                gl.vertexAttribPointer(index, 2, GL_FLOAT, false, 20, 8);
            } else {
                gl.vertexAttribPointer(index, 4, GL_UNSIGNED_BYTE, true, 20, 16);
            }
            gl.enableVertexAttribArray(index);
        }
        // The caller's uniforms are copied and then joined by the two every program may read: half
        // width and negative half height, and the texel count per side.
        Uniforms all = uniforms;
        all["projectionVector"] = {s / 2, -s / 2};
        all["uTextureSize"] = {kTexels, kTexels};
        for (const ProgramRecord::Uniform& uniform : program.uniforms) {
            const UniformLocation location{uniform.location};
            // Samplers get unit numbers rather than values from the map.
            if (uniform.name == "uSampler" || uniform.name == "uSamplerAlphaMask") {
                gl.uniform1i(location, uniform.name == "uSampler" ? 0 : 1);
                continue;
            }
            auto found = all.find(uniform.name);
            // Every uniform the program declares needs a value here, so a shader that gains a
            // uniform fails this fixture until a test supplies it.
            if (found == all.end()) {
                ADD_FAILURE() << "no value for " << uniform.name;
                continue;
            }
            const FloatArray values{found->second.data(), found->second.size()};
            // Only float, vec2, vec4 and mat4 uniforms are handled; any other type fails the test.
            switch (uniform.type) {
                case GL_FLOAT:
                    gl.uniform1fv(location, values);
                    break;
                case GL_FLOAT_VEC2:
                    gl.uniform2fv(location, values);
                    break;
                case GL_FLOAT_VEC4:
                    gl.uniform4fv(location, values);
                    break;
                case GL_FLOAT_MAT4:
                    gl.uniformMatrix4fv(location, false, values);
                    break;
                default:
                    ADD_FAILURE() << "unexpected type of " << uniform.name;
            }
        }
        // With blending, scissor and stencil off, the fragment output is written unchanged over
        // the transparent-black clear; blending is turned back on afterwards for later drawing in
        // this context.
        gl.disable(GL_BLEND);
        gl.disable(GL_SCISSOR_TEST);
        gl.disable(GL_STENCIL_TEST);
        gl.clearColor(0, 0, 0, 0);
        gl.clear(GL_COLOR_BUFFER_BIT);
        gl.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0);
        gl.enable(GL_BLEND);
        return screen();
    }

    ObjectRef<WebGLTexture> makeTexture(const Texels& texels) {
        WebGLContext& gl = *renderer->glContext();
        // Row-major RGBA: texel (x, y) starts at byte (y * 16 + x) * 4.
        std::vector<uint8_t> bytes(kTexels * kTexels * 4);
        for (int y = 0; y < kTexels; ++y) {
            for (int x = 0; x < kTexels; ++x) {
                const Pixel p = texels(x, y);
                std::copy(p.begin(), p.end(), bytes.begin() + (y * kTexels + x) * 4);
            }
        }
        auto texture = ObjectRef<WebGLTexture>::adopt(WebGLTexture::create());
        gl.bindTexture(GL_TEXTURE_2D, texture.get());
        // Premultiplication on upload is turned off so the shader sees the bytes exactly as given;
        // patternTexel is already premultiplied.
        gl.pixelStorei(kUnpackPremultiplyAlphaWebGL, 0);
        // Nearest filtering makes each 4 x 4 block show exactly one texel, and clamping to the
        // edge repeats border texels, which the blur expectation mirrors with std::clamp.
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTexels, kTexels, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      ByteView{bytes.data(), bytes.size(), kJSTypedArrayTypeUint8Array});
        return texture;
    }

    // Every texel's screen pixel against `expected(x, y)`.
    void expectTexels(const oskit::gl::Image& shot, const std::function<Pixel(int, int)>& expected,
                      int tolerance = 2) {
        // Reporting stops after five mismatches to keep the output short.
        int failures = 0;
        for (int y = 0; y < kTexels && failures < 5; ++y) {
            for (int x = 0; x < kTexels && failures < 5; ++x) {
                // The block centre, offset 2 into each 4 x 4 block, keeps clear of block edges,
                // where rasterisation could pick the neighbouring texel.
                const Pixel actual = shot.pixel(x * 4 + 2, y * 4 + 2);
                const Pixel want = expected(x, y);
                if (!near(actual, want, tolerance)) {
                    ++failures;
                    ADD_FAILURE() << "texel " << x << "," << y << ": expected " << text(want) << ", got "
                                  << text(actual);
                }
            }
        }
    }
};

// Premultiplied texels whose colours and alphas all differ.
Pixel patternTexel(int x, int y) {
    // Alpha runs from 40 to 235 across x, and each channel is scaled by alpha / 255; texel (2, 3)
    // gives alpha 66 and colour 8, 53, 10.
    const uint8_t alpha = static_cast<uint8_t>(40 + x * 13);
    auto channel = [&](int value) { return static_cast<uint8_t>(value * alpha / 255); };
    return {channel(x * 16), channel(255 - y * 16), channel((x * y * 7) % 256), alpha};
}

// A non-white colour makes the multiplication visible in every channel.
const Pixel kVertexColour{200, 150, 100, 200};

TEST_F(ShaderPrograms, TextureMultipliesTheVertexColour) {
    const oskit::gl::Image shot = draw(ShaderTexture, patternTexel, nullptr, kVertexColour, {});
    expectTexels(shot, [](int x, int y) {
        const Colour t = toColour(patternTexel(x, y));
        const Colour v = toColour(kVertexColour);
        // Texel (2, 3) is expected as red 8 * 200 / 255, which is about 6.
        return toPixel({t[0] * v[0], t[1] * v[1], t[2] * v[2], t[3] * v[3]});
    });
}

// The program draws with for opaque white vertices gives what "texture" gives for them.
TEST_F(ShaderPrograms, PlainTextureIsTheTextureTimesWhite) {
    const Pixel white{255, 255, 255, 255};
    // Both images are compared byte for byte, and against the texels with tolerance 0, since
    // multiplying by 1.0 leaves each texel exact.
    const oskit::gl::Image plain = draw(ShaderTexturePlain, patternTexel, nullptr, white, {});
    const oskit::gl::Image coloured = draw(ShaderTexture, patternTexel, nullptr, white, {});
    EXPECT_TRUE(plain.rgba == coloured.rgba);
    expectTexels(plain, patternTexel, 0);
}

TEST_F(ShaderPrograms, PrimitiveIsTheVertexColour) {
    const oskit::gl::Image shot = draw(ShaderPrimitive, patternTexel, nullptr, kVertexColour, {});
    // The texture is bound but must not affect the result.
    expectTexels(shot, [](int, int) { return kVertexColour; });
}

// The colour (straight alpha) as a row vector times the column-major matrix, plus the offset,
// clamped.
Colour transformColour(Colour c, const std::vector<float>& m, const std::vector<float>& add) {
    Colour out;
    for (size_t j = 0; j < 4; ++j) {
        // Output j adds column j of the matrix to the offset; c = (1, 0, 0, 1) with kMatrix and
        // kAdd gives 0.6, 0.1, 0.35, 0.9.
        float sum = add[j];
        for (size_t i = 0; i < 4; ++i) {
            sum += c[i] * m[j * 4 + i];
        }
        // Each channel is clamped to 0..1 on its own.
        out[j] = std::clamp(sum, 0.0f, 1.0f);
    }
    return out;
}

// Off-diagonal entries mix the channels, so a shader that read the matrix transposed would give
// different colours.
const std::vector<float> kMatrix = {0.5f, 0.2f, 0.1f, 0,   0.1f, 0.9f, 0, 0,
                                    0.3f, 0,    0.6f, 0.1f, 0,   0,   0, 0.8f};
const std::vector<float> kAdd = {0.1f, 0, -0.05f, 0.1f};

TEST_F(ShaderPrograms, ColorTransformWorksOnStraightAlpha) {
    const oskit::gl::Image shot = draw(ShaderColorTransform, patternTexel, nullptr, kVertexColour,
                                       {{"matrix", kMatrix}, {"colorAdd", kAdd}});
    expectTexels(shot, [](int x, int y) {
        Colour t = toColour(patternTexel(x, y));
        // The texel is unpremultiplied before the transform; the guard only matters for alpha 0,
        // which patternTexel never gives (40 at least).
        if (t[3] > 0) {
            t = {t[0] / t[3], t[1] / t[3], t[2] / t[3], t[3]};
        }
        const Colour c = transformColour(t, kMatrix, kAdd);
        const Colour v = toColour(kVertexColour);
        // The result is premultiplied by the transformed alpha and then tinted by the vertex
        // colour.
        return toPixel({v[0] * c[0] * c[3], v[1] * c[1] * c[3], v[2] * c[2] * c[3], v[3] * c[3]});
    });
}

TEST_F(ShaderPrograms, BlurAveragesElevenTexelsAlongItsAxis) {
    for (const bool horizontal : {true, false}) {
        // The expectation takes the value 5 as a reach of five texels on each side: eleven
        // samples, each weighted 1/11.
        const std::vector<float> blur = horizontal ? std::vector<float>{5, 0} : std::vector<float>{0, 5};
        const oskit::gl::Image shot = draw(ShaderBlur, patternTexel, nullptr, kVertexColour, {{"blur", blur}});
        expectTexels(shot, [horizontal](int x, int y) {
            Colour sum{0, 0, 0, 0};
            for (int i = -5; i <= 5; ++i) {
                // Clamping the sample index mirrors GL_CLAMP_TO_EDGE at the texture borders.
                const int sx = horizontal ? std::clamp(x + i, 0, kTexels - 1) : x;
                const int sy = horizontal ? y : std::clamp(y + i, 0, kTexels - 1);
                const Colour t = toColour(patternTexel(sx, sy));
                for (size_t c = 0; c < 4; ++c) {
                    sum[c] += t[c] / 11;
                }
            }
            return toPixel(sum);
        });
    }
}

TEST_F(ShaderPrograms, GlowMixesTheGlowColourByTheAlphaAround) {
    // Over an even texture every sample around a pixel has its alpha, whatever the directions.
    const Pixel even{100, 50, 0, 128};
    struct Case {
        const char* name;
        float inner;
        float knockout;
        float hideObject;
    };
    // The four cases switch inner, knockout and hideObject on one at a time, starting from a plain
    // outer glow.
    const Case cases[] = {{"outer", 0, 1, 0}, {"inner", 1, 1, 0}, {"knocked out", 0, 0, 0}, {"hidden", 0, 1, 1}};
    const Colour glowColour{0.2f, 0.8f, 1.0f, 1.0f};
    const float alpha = 0.9f;
    const float strength = 1.5f;
    for (const Case& c : cases) {
        Uniforms uniforms{{"dist", {4}},          {"angle", {0.7f}},    {"color", {glowColour.begin(), glowColour.end()}},
                          {"alpha", {alpha}},     {"blurX", {6}},       {"blurY", {3}},
                          {"strength", {strength}}, {"inner", {c.inner}}, {"knockout", {c.knockout}},
                          {"hideObject", {c.hideObject}}};
        const oskit::gl::Image shot = draw(ShaderGlow, [&](int, int) { return even; }, nullptr, kVertexColour, uniforms);
        const Colour own0 = toColour(even);
        const float around = own0[3];
        // The floor of 0.0001 keeps the divisions below away from zero.
        float ownA = std::max(own0[3], 0.0001f);
        const Colour straight{own0[0] / ownA, own0[1] / ownA, own0[2] / ownA, ownA};
        // Outer case: around and ownA are 0.502, so outer = 0.502 * 1.5 * 0.9 * 0.498 ≈ 0.3375,
        // and the result alpha is about 0.84.
        const float outer = around * strength * alpha * (1 - c.inner) *
                            std::max(std::min(c.hideObject, c.knockout), 1 - ownA);
        const float innerGlow = (1 - around) * strength * alpha * c.inner * ownA;
        // Knockout 0 or hideObject 1 drops the object's own alpha to the floor, leaving only glow
        // in the result.
        ownA = std::max(ownA * c.knockout * (1 - c.hideObject), 0.0001f);
        auto mix = [](float a, float b, float t) { return a * (1 - t) + b * t; };
        Colour result;
        const float resultAlpha = std::min(ownA + outer + innerGlow, 1.0f);
        for (size_t i = 0; i < 3; ++i) {
            // The straight colour is first mixed towards the glow colour by the inner glow's
            // share, then by the outer glow's share, and finally premultiplied by the result
            // alpha.
            const float first = mix(straight[i], glowColour[i], innerGlow / (innerGlow + ownA));
            result[i] = mix(first, glowColour[i], outer / (innerGlow + ownA + outer)) * resultAlpha;
        }
        result[3] = resultAlpha;
        const Pixel want = toPixel(result);
        // Failures are labelled with the case name.
        SCOPED_TRACE(c.name);
        expectTexels(shot, [want](int, int) { return want; });
    }
}

Pixel etcColour(int x, int y) {
    return {static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16), 200, 255};
}

// The mask's red channel is 17 * x, running from 0 to 255 across the screen, so column 0 is fully
// transparent.
Pixel etcMask(int x, int) {
    return {static_cast<uint8_t>(x * 17), 0, 0, 255};
}

TEST_F(ShaderPrograms, EtcAlphaTakesAlphaFromTheMaskAndDropsTransparentTexels) {
    const ShaderPrograms::Texels mask = etcMask;
    const oskit::gl::Image shot = draw(ShaderEtcAlpha, etcColour, &mask, kVertexColour, {});
    expectTexels(shot, [](int x, int y) {
        const float alpha = etcMask(x, y)[0] / 255.0f;
        // The threshold sits just under 1/255, so only a mask byte of 0 counts as transparent;
        // such texels stay at the transparent-black clear.
        if (alpha < 0.0039f) {
            return Pixel{0, 0, 0, 0};
        }
        const Colour t = toColour(etcColour(x, y));
        const Colour v = toColour(kVertexColour);
        // The colour texture is opaque, so its channels are scaled by the mask alpha and then by
        // the vertex colour.
        return toPixel({t[0] * alpha * v[0], t[1] * alpha * v[1], t[2] * alpha * v[2], alpha * v[3]});
    });
}

TEST_F(ShaderPrograms, ColorTransformEtcAlphaTransformsTheStraightColour) {
    const ShaderPrograms::Texels mask = etcMask;
    const oskit::gl::Image shot = draw(ShaderColorTransformEtcAlpha, etcColour, &mask, kVertexColour,
                                       {{"matrix", kMatrix}, {"colorAdd", kAdd}});
    expectTexels(shot, [](int x, int y) {
        const float alpha = etcMask(x, y)[0] / 255.0f;
        if (alpha < 0.0039f) {
            return Pixel{0, 0, 0, 0};
        }
        Colour t = toColour(etcColour(x, y));
        // Alpha comes from the mask before the transform; the output alpha is the mask alpha times
        // the vertex alpha, and the transformed alpha c[3] is not used.
        t[3] = alpha;
        const Colour c = transformColour(t, kMatrix, kAdd);
        const Colour v = toColour(kVertexColour);
        return toPixel({c[0] * alpha * v[0], c[1] * alpha * v[1], c[2] * alpha * v[2], alpha * v[3]});
    });
}

TEST_F(ShaderPrograms, TheCacheCompilesEachPairOfSourcesOnce) {
    ProgramCache& cache = *renderer->programs();
    ProgramRecord& glow = cache.getProgram(ShaderGlow);
    // Asking again for the same slot must return the same record and leave the program count
    // unchanged.
    const size_t programs = cache.size();
    EXPECT_EQ(&cache.getProgram(ShaderGlow), &glow);
    EXPECT_EQ(cache.size(), programs);
    const std::string vertex = shaderSource(ShaderTexture).vertex;
    const std::string fragment = shaderSource(ShaderPrimitive).fragment;
    ProgramRecord& custom = cache.findOrCreateProgram("custom", vertex, fragment);
    EXPECT_EQ(&cache.findOrCreateProgram("custom", vertex, fragment), &custom);
    std::string changed = fragment;
    // Changing only the last character of the source gives a different record under the same name,
    // so lookups go by source text.
    changed.back() = ' ';
    EXPECT_NE(&cache.findOrCreateProgram("custom", vertex, changed), &custom);
    // A fragment shader that does not compile: the message names the vertex shader all the same.
    ProgramRecord& broken = cache.findOrCreateProgram("custom", vertex, "void main() { oops }");
    EXPECT_FALSE(broken.linked);
    EXPECT_TRUE(logged("ERROR::SHADER::VERTEX::COMPILATION_FAILED: msg: "));
    EXPECT_TRUE(logged("ERROR::SHADER(custom)::PROGRAM::LINKING_FAILED::"));
    lines.clear();  // the failures above are the point of this test
}

TEST_F(ShaderPrograms, SourcesHashAsSignedBytesTimes131) {
    EXPECT_EQ(ProgramCache::hashSource(""), 0);
    // Each step takes hash * 131 + byte, starting from 0: "a" gives 97, then 97 * 131 + 98 =
    // 12805.
    EXPECT_EQ(ProgramCache::hashSource("ab"), 97 * 131 + 98);
    // A byte above 127 counts as negative.
    EXPECT_EQ(ProgramCache::hashSource("\xff"), -1);
}

}  // namespace
}  // namespace tavix::displaylisttest
