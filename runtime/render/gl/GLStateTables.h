/*
 * Tables that pair GL enums with pointers-to-member into the state record, so the state code can
 * loop over texture targets, capabilities and the two stencil faces instead of naming each field.
 * A caller applies the member pointers to a TextureUnitState or GLState object to read or write
 * the matching field.
 */
#pragma once

#include "runtime/render/gl/GLState.h"

// The parts of the record that the layer walks as tables: texture targets, capabilities and the two
// stencil faces. Used by the GLState sources only.
namespace tavix {

// One binding target with the unit's bound texture name and the object reference kept for that
// same target.
struct TextureTarget {
    GLenum target;
    GLuint TextureUnitState::*name;
    ObjectRef<CoreObject> TextureUnitState::*object;
};

inline const TextureTarget kTextureTargets[] = {
    {GL_TEXTURE_2D, &TextureUnitState::texture2D, &TextureUnitState::object2D},
    {GL_TEXTURE_CUBE_MAP, &TextureUnitState::textureCubeMap, &TextureUnitState::objectCubeMap},
    {kGLTexture3D, &TextureUnitState::texture3D, &TextureUnitState::object3D},
    {kGLTexture2DArray, &TextureUnitState::texture2DArray, &TextureUnitState::object2DArray},
};

// Linear search over the four entries. It returns a pointer into the static table, which lives for
// the whole program, or null for any target not listed; GL_TEXTURE_2D, for example, gives the
// first entry.
inline const TextureTarget* textureTarget(GLenum target) {
    for (const auto& entry : kTextureTargets) {
        if (entry.target == target) {
            return &entry;
        }
    }
    return nullptr;
}

struct Capability {
    GLenum cap;
    bool GLState::*flag;
};

// In record order, which is also the order the re-apply issues them in.
inline const Capability kCapabilities[] = {
    {GL_BLEND, &GLState::blend},
    {GL_CULL_FACE, &GLState::cullFaceEnabled},
    {GL_DEPTH_TEST, &GLState::depthTest},
    {GL_DITHER, &GLState::dither},
    {GL_POLYGON_OFFSET_FILL, &GLState::polygonOffsetFill},
    {GL_SAMPLE_ALPHA_TO_COVERAGE, &GLState::sampleAlphaToCoverage},
    {GL_SAMPLE_COVERAGE, &GLState::sampleCoverage},
    {GL_SCISSOR_TEST, &GLState::scissorTest},
    {GL_STENCIL_TEST, &GLState::stencilTest},
};

// One face's compare function, reference, masks and three stencil ops as member pointers, so front
// and back go through one loop over kStencilFaces.
struct StencilFace {
    GLenum face;
    GLenum GLState::*func;
    GLint GLState::*ref;
    GLuint GLState::*valueMask;
    GLuint GLState::*writeMask;
    GLenum GLState::*fail;
    GLenum GLState::*depthFail;
    GLenum GLState::*pass;
};

inline const StencilFace kStencilFaces[] = {
    {GL_FRONT, &GLState::stencilFuncFront, &GLState::stencilRefFront, &GLState::stencilValueMaskFront,
     &GLState::stencilWriteMaskFront, &GLState::stencilFailFront, &GLState::stencilDepthFailFront,
     &GLState::stencilPassFront},
    {GL_BACK, &GLState::stencilFuncBack, &GLState::stencilRefBack, &GLState::stencilValueMaskBack,
     &GLState::stencilWriteMaskBack, &GLState::stencilFailBack, &GLState::stencilDepthFailBack,
     &GLState::stencilPassBack},
};

}  // namespace tavix
