/*
 * Mirrors the GL state of each context in a GLState: buffer, framebuffer and texture bindings per
 * unit, program, capabilities, blend, stencil, clear values, masks, boxes and vertex attributes. A
 * static s_current points at the mirror of the current context, and the static record functions
 * write into it, doing nothing when none is current. makeCurrent and applyDifferences switch GL
 * from one mirror to another by issuing only the entries that differ, while lendPlatform and
 * reclaimPlatform bracket GL code that bypasses the mirrors. States join a share group so that an
 * object deleted through one context is forgotten by every member.
 */
#include "runtime/render/gl/GLState.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "runtime/render/gl/GLStateTables.h"

namespace tavix {

// States made without a group all share the process-wide group.
GLState::GLState() : GLState(processShareGroup()) {}

GLState::GLState(std::shared_ptr<GLShareGroup> group) : m_shareGroup(std::move(group)) {
    // A null group gives the state a private group that no other state is in.
    if (!m_shareGroup) {
        m_shareGroup = std::make_shared<GLShareGroup>();
    }
    // Membership lets forgetInGroup reach this state; the destructor removes it again.
    m_shareGroup->members.push_back(this);
    GLint count = 0;
    gl().getIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &count);
    // A driver that reports 0 or leaves the count unset still gets one unit, so unit 0 always
    // exists; with 32 reported, units 0 to 31 are recorded. Vertex attributes are not sized here:
    // until initVertexAttribs runs, applyDifferences touches no attribute.
    units.resize(count > 0 ? static_cast<std::size_t>(count) : 1);
}

GLState::~GLState() {
    // Record calls made after this point then find no current state instead of a destroyed one.
    if (s_current == this) {
        s_current = nullptr;
    }
    // Removed first, so forgetInGroup never walks into a state being torn down.
    std::erase(m_shareGroup->members, this);
    vertexAttribs.clear();
    // Releasing a texture may run its destructor, which may call back into the layer; by then the
    // table is already empty.
    std::vector<TextureUnitState> released = std::move(units);
    // A moved-from vector is only valid but unspecified; clearing it makes the table certainly
    // empty before `released` is destroyed at the closing brace.
    units.clear();
}

void GLState::initVertexAttribs() {
    GLint count = 0;
    gl().getIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    // A count of zero or less leaves the state with no attributes.
    vertexAttribs.assign(count > 0 ? static_cast<std::size_t>(count) : 0, VertexAttribState{});
}

const std::shared_ptr<GLShareGroup>& GLState::processShareGroup() {
    // Made on first use and kept for the life of the process.
    static const std::shared_ptr<GLShareGroup> group = std::make_shared<GLShareGroup>();
    return group;
}

// Linear search of the capability table; a capability that is not in it reads as off.
bool GLState::capability(GLenum cap) const {
    for (const auto& entry : kCapabilities) {
        if (entry.cap == cap) {
            return this->*entry.flag;
        }
    }
    return false;
}

void GLState::makeCurrent(GLState* state, bool reapply) {
    // Switching to the state that is already current issues nothing.
    if (state == s_current) {
        return;
    }
    // Differences are issued only when asked for and when both sides exist; a switch from or to
    // null only changes the record.
    if (reapply && state && s_current) {
        applyDifferences(*state, *s_current);
    }
    s_current = state;
}

void GLState::lendPlatform(const GLState& from) {
    // One fresh state, kept for good: it records nothing a share group could forget.
    static GLState* const fresh = [] {
        auto* state = new GLState(std::make_shared<GLShareGroup>());
        state->initVertexAttribs();
        return state;
    }();
    // GL goes from `from` to the fresh defaults; s_current is left as it was.
    applyDifferences(*fresh, from);
}

void GLState::reclaimPlatform(GLState& state) {
    // Both sides are the same state, so every comparison is equal and only `all` issues anything:
    // the whole record goes out, because the foreign code may have changed any of it.
    applyDifferences(state, state, true);
    s_current = &state;
}

// Assumes GL holds `previous` and issues what it takes to hold `next`; with `all` every entry is
// issued. Buffer, framebuffer and renderbuffer bindings and the program go out every time, without
// comparing.
void GLState::applyDifferences(GLState& next, const GLState& previous, bool all) {
    const GLFunctions& f = gl();
    f.bindBuffer(GL_ARRAY_BUFFER, next.arrayBuffer);
    f.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, next.elementArrayBuffer);
    f.bindFramebuffer(GL_FRAMEBUFFER, next.framebuffer);
    f.bindRenderbuffer(GL_RENDERBUFFER, next.renderbuffer);

    // A unit is re-bound only when one of its names differs, over the units either state used: a
    // texture the previous state left where this one has none would otherwise be sampled by it.
    // Zero goes in only over a name, as other targets than 2D and cube map may not exist in GL.
    uint32_t lastActive = previous.activeUnit;
    // Stands in for units that `previous` has no record of: every name zero.
    const TextureUnitState none;
    // All-out, the units this state used: the platform context's borrowers draw on unit 0 alone.
    const uint32_t walked = std::max(next.unitsInUse, previous.unitsInUse);
    for (uint32_t unit = 0; unit < walked && unit < next.units.size(); ++unit) {
        const TextureUnitState& mine = next.units[unit];
        const TextureUnitState& theirs = unit < previous.units.size() ? previous.units[unit] : none;
        bool differs = all;
        for (const auto& target : kTextureTargets) {
            differs = differs || mine.*target.name != theirs.*target.name;
        }
        if (!differs) {
            continue;
        }
        // lastActive follows the unit GL has active, so the final activeTexture below is skipped
        // when the loop already ended on the right unit.
        f.activeTexture(GL_TEXTURE0 + unit);
        lastActive = unit;
        for (const auto& target : kTextureTargets) {
            const GLuint name = mine.*target.name;
            // All-out, the targets every context has are bound even to zero.
            const bool everywhere = all && (target.target == GL_TEXTURE_2D || target.target == GL_TEXTURE_CUBE_MAP);
            // For example, mine 0 and theirs 7 binds 0, clearing theirs; mine 0 and theirs 0 binds
            // nothing unless the call is all-out and the target is 2D or cube map.
            if (name != 0 || theirs.*target.name != 0 || everywhere) {
                f.bindTexture(target.target, name);
            }
        }
    }
    // If no unit was re-bound, lastActive is still previous.activeUnit, so this call issues only a
    // change of active unit.
    if (lastActive != next.activeUnit || all) {
        f.activeTexture(GL_TEXTURE0 + next.activeUnit);
    }

    f.useProgram(next.program);

    for (const auto& entry : kCapabilities) {
        bool on = next.*entry.flag;
        // The ternary picks the enable or disable entry and calls it with the capability.
        if (all || on != previous.*entry.flag) {
            (on ? f.enable : f.disable)(entry.cap);
        }
    }

    if (all || next.blendSrcRGB != previous.blendSrcRGB || next.blendDstRGB != previous.blendDstRGB ||
        next.blendSrcAlpha != previous.blendSrcAlpha || next.blendDstAlpha != previous.blendDstAlpha) {
        f.blendFuncSeparate(next.blendSrcRGB, next.blendDstRGB, next.blendSrcAlpha, next.blendDstAlpha);
    }
    if (all || next.blendEquationRGB != previous.blendEquationRGB || next.blendEquationAlpha != previous.blendEquationAlpha) {
        f.blendEquationSeparate(next.blendEquationRGB, next.blendEquationAlpha);
    }

    for (const auto& face : kStencilFaces) {
        if (all || next.*face.func != previous.*face.func || next.*face.ref != previous.*face.ref ||
            next.*face.valueMask != previous.*face.valueMask) {
            f.stencilFuncSeparate(face.face, next.*face.func, next.*face.ref, next.*face.valueMask);
        }
    }
    for (const auto& face : kStencilFaces) {
        if (all || next.*face.writeMask != previous.*face.writeMask) {
            f.stencilMaskSeparate(face.face, next.*face.writeMask);
        }
    }
    for (const auto& face : kStencilFaces) {
        if (all || next.*face.fail != previous.*face.fail || next.*face.depthFail != previous.*face.depthFail ||
            next.*face.pass != previous.*face.pass) {
            f.stencilOpSeparate(face.face, next.*face.fail, next.*face.depthFail, next.*face.pass);
        }
    }

    // Compared as bytes: a NaN component matches the same NaN bits, and 0.0 differs from -0.0,
    // where == would answer the other way in both cases.
    if (all || std::memcmp(next.clearColorValue.data(), previous.clearColorValue.data(),
                    sizeof next.clearColorValue)) {
        const auto& c = next.clearColorValue;
        f.clearColor(c[0], c[1], c[2], c[3]);
    }
    if (all || next.clearDepthValue != previous.clearDepthValue) {
        f.clearDepthf(next.clearDepthValue);
    }
    if (all || next.clearStencilValue != previous.clearStencilValue) {
        f.clearStencil(next.clearStencilValue);
    }
    if (all || next.colorMaskValue != previous.colorMaskValue) {
        const auto& m = next.colorMaskValue;
        f.colorMask(m[0], m[1], m[2], m[3]);
    }
    if (all || next.depthMaskValue != previous.depthMaskValue) {
        f.depthMask(next.depthMaskValue ? GL_TRUE : GL_FALSE);
    }

    // Boxes are issued whenever set, without comparing: cheap, and a target change may have moved them.
    if (const auto& s = next.scissorBox; s[2] >= 0 && s[3] >= 0) {
        f.scissor(s[0], s[1], s[2], s[3]);
    }
    if (const auto& v = next.viewportBox; v[2] >= 0 && v[3] >= 0) {
        f.viewport(v[0], v[1], v[2], v[3]);
    }

    if (all || next.cullFaceMode != previous.cullFaceMode) {
        f.cullFace(next.cullFaceMode);
    }
    if (all || next.frontFaceMode != previous.frontFaceMode) {
        f.frontFace(next.frontFaceMode);
    }
    if (all || next.packAlignment != previous.packAlignment) {
        f.pixelStorei(GL_PACK_ALIGNMENT, next.packAlignment);
    }
    if (all || next.unpackAlignment != previous.unpackAlignment) {
        f.pixelStorei(GL_UNPACK_ALIGNMENT, next.unpackAlignment);
    }

    // Each pointer goes in with the buffer it was set with, not the one bound now (with none, GL
    // would take the offset as an address); the array binding is put back afterwards. An attribute
    // whose buffer is gone stays disabled in GL until it gets a pointer with a buffer again.
    GLuint boundArray = next.arrayBuffer;
    for (std::size_t i = 0; i < next.vertexAttribs.size(); ++i) {
        VertexAttribState& a = next.vertexAttribs[i];
        GLuint index = static_cast<GLuint>(i);
        // All-out, every attribute counts as possibly enabled in GL, so each one not enabled in
        // `next` gets an explicit disable.
        const bool wasEnabled = all || (i < previous.vertexAttribs.size() && previous.vertexAttribs[i].enabled);
        // Written into `next` itself: an enabled attribute with buffer 0 is marked held disabled,
        // and it is disabled in GL if it was enabled there before.
        a.heldDisabled = a.enabled && a.buffer == 0;
        if (a.enabled && !a.heldDisabled) {
            f.enableVertexAttribArray(index);
            // Consecutive attributes that use the same buffer cost one bind in total.
            if (a.buffer != boundArray) {
                f.bindBuffer(GL_ARRAY_BUFFER, a.buffer);
                boundArray = a.buffer;
            }
            f.vertexAttribPointer(index, a.size, a.type, a.normalized, a.stride, a.pointer);
        } else if (wasEnabled) {
            f.disableVertexAttribArray(index);
        }
    }
    // Puts back the recorded array binding only if an attribute moved it away.
    if (boundArray != next.arrayBuffer) {
        f.bindBuffer(GL_ARRAY_BUFFER, next.arrayBuffer);
    }
}

// Zeroes, in this state only, every recorded name equal to `name` for that kind of object. Texture
// object references held by the units are left as they are.
void GLState::forget(ObjectKind kind, GLuint name) {
    const auto drop = [name](GLuint& recorded) {
        if (recorded == name) {
            recorded = 0;
        }
    };
    switch (kind) {
        case ObjectKind::Buffer:
            drop(arrayBuffer);
            drop(elementArrayBuffer);
            for (VertexAttribState& a : vertexAttribs) {
                drop(a.buffer);
            }
            break;
        case ObjectKind::Texture:
            for (TextureUnitState& unit : units) {
                for (const auto& target : kTextureTargets) {
                    drop(unit.*target.name);
                }
            }
            break;
        case ObjectKind::Framebuffer:
            drop(framebuffer);
            break;
        case ObjectKind::Renderbuffer:
            drop(renderbuffer);
            break;
    }
}

void GLState::forgetInGroup(ObjectKind kind, GLuint name) {
    // GL unbinds a deleted object from the current context only; the other states of the group
    // would otherwise bind the name again when they are re-applied or restore a pointer.
    if (GLState* s = s_current; s && name != 0) {
        for (GLState* member : s->m_shareGroup->members) {
            member->forget(kind, name);
        }
    }
}

TextureUnitState* GLState::activeUnitState() {
    // An active unit beyond the table gives null, and the record functions then record nothing.
    return activeUnit < units.size() ? &units[activeUnit] : nullptr;
}

VertexAttribState* GLState::attrib(GLuint index) {
    return index < vertexAttribs.size() ? &vertexAttribs[index] : nullptr;
}

GLuint GLState::getBoundTexture(GLenum unit, GLenum target) {
    if (!s_current) {
        return 0;
    }
    // Takes either GL_TEXTURE0 plus n or a bare n: GL_TEXTURE0 + 3 and 3 both give unit 3.
    uint32_t index = unit >= GL_TEXTURE0 ? unit - GL_TEXTURE0 : unit;
    const TextureTarget* slot = textureTarget(cubeMapTarget(target));
    // An unknown target, a unit beyond the table or no current state all read as texture 0.
    if (!slot || index >= s_current->units.size()) {
        return 0;
    }
    return s_current->units[index].*slot->name;
}

void GLState::recordTextureBinding(GLenum target, GLuint name) {
    const TextureTarget* slot = textureTarget(target);
    if (!s_current || !slot) {
        return;
    }
    // Recorded on the current state's active unit only.
    if (TextureUnitState* unit = s_current->activeUnitState()) {
        unit->*slot->name = name;
    }
}

void GLState::bindTextureObject(GLenum target, CoreObject* texture, GLuint name) {
    const TextureTarget* slot = textureTarget(target);
    if (!s_current || !slot) {
        return;
    }
    if (TextureUnitState* unit = s_current->activeUnitState()) {
        // With a null object the name recorded is 0, whatever `name` says.
        unit->*slot->name = texture ? name : 0;
        // The old reference is dropped last: its object's destructor may call back into the layer.
        ObjectRef<CoreObject> old = std::exchange(unit->*slot->object, ObjectRef<CoreObject>(texture));
    }
}

void GLState::releaseTextureObject(CoreObject* texture) {
    if (!s_current || !texture) {
        return;
    }
    // References to `texture` are moved out of every unit and target of the current state and are
    // dropped only when `released` goes out of scope, after the walk ends; the recorded names stay
    // as they were.
    std::vector<ObjectRef<CoreObject>> released;
    for (TextureUnitState& unit : s_current->units) {
        for (const auto& target : kTextureTargets) {
            if ((unit.*target.object).get() == texture) {
                released.push_back(std::move(unit.*target.object));
            }
        }
    }
}

void GLState::recordCapability(GLenum cap, bool on) {
    if (!s_current) {
        return;
    }
    for (const auto& entry : kCapabilities) {
        if (entry.cap == cap) {
            // The first matching entry is set; a capability not in the table is not recorded.
            s_current->*entry.flag = on;
            return;
        }
    }
}

void GLState::recordStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    // Without a current state the call records nothing.
    if (s_current) {
        s_current->recordStencilFunc(face, func, ref, mask);
    }
}

void GLState::recordStencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass) {
    if (s_current) {
        s_current->recordStencilOp(face, fail, zfail, zpass);
    }
}

void GLState::recordStencilFunc(GLenum face, GLenum func, GLint ref, GLuint mask) {
    for (const auto& f : kStencilFaces) {
        // GL_FRONT_AND_BACK writes both faces; a face that matches no entry records nothing.
        if (face == f.face || face == GL_FRONT_AND_BACK) {
            this->*f.func = func;
            this->*f.ref = ref;
            this->*f.valueMask = mask;
        }
    }
}

void GLState::recordStencilOp(GLenum face, GLenum fail, GLenum zfail, GLenum zpass) {
    for (const auto& f : kStencilFaces) {
        if (face == f.face || face == GL_FRONT_AND_BACK) {
            this->*f.fail = fail;
            this->*f.depthFail = zfail;
            this->*f.pass = zpass;
        }
    }
}

void GLState::recordStencilMask(GLenum face, GLuint mask) {
    for (const auto& f : kStencilFaces) {
        if (face == f.face || face == GL_FRONT_AND_BACK) {
            this->*f.writeMask = mask;
        }
    }
}

void GLState::rebindContextFramebuffer(const GLState& contextState) {
    // Re-binds the framebuffer that contextState records, whichever one is bound now.
    bindFramebuffer(GL_FRAMEBUFFER, contextState.framebuffer);
}

}  // namespace tavix
