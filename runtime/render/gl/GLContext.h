#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <memory>

namespace oskit::gl {
class Context;
}

namespace tavix {

class CanvasContext;
class DrawingBuffer;
class DrawingBufferProgram;
class GLState;

// True when `name` occurs in the extensions text followed by a space or by the end of the text.
bool hasGLExtension(const char* extensions, const char* name);

// One GL context of the runtime with its default framebuffer, its renderbuffers, its GL state
// mirror and the blit that brings a canvas picture to the screen. Contexts form a tree: the view's
// main context is the root; children share its objects (one EGL share group). A child either has a
// platform context of its own or draws on its parent's, kept apart from the parent by the state
// mirror. Exactly one is current (process-wide). Main thread only.
class GLContext {
public:
    static constexpr int kKindMain = 13;
    static constexpr int kKindShared2d = 9;

    // Where a child draws. On its parent's platform context a switch issues only the recorded state
    // that differs between the two, where a switch of platform context waits for the driver's
    // thread to catch up; one of its own also keeps apart the state the mirror does not record
    // (depth function, line width, constant attributes ...), which a WebGL context needs.
    enum class Platform { Own, Parents };

    // Makes a new platform context (sharing the parent's objects), or takes the parent's, makes it
    // current and creates the default framebuffer. A root draws on the application's root context
    // when there is one (entering and leaving a frame then switches no platform context), else has
    // its own.
    GLContext(GLContext* parent, int kind, Platform platform = Platform::Own);
    virtual ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Shows the screen storage (only the view's main context has one).
    virtual void present() {}

    static GLContext* current();
    // The id the next context will take (ids are process-wide and never reused).
    static int peekNextId();

    void makeCurrent();

    int id() const { return m_id; }
    int kind() const { return m_kind; }
    GLContext* parent() const { return m_parent; }
    int childCount() const { return m_childCount; }
    int maxTextureSize() const { return m_maxTextureSize; }
    bool packedDepthStencil() const { return m_packedDepthStencil; }
    GLState* glState() const { return m_glState.get(); }
    // The platform context it draws on: its own or an ancestor's.
    const oskit::gl::Context& platformContext() const { return *m_host->m_platform; }
    bool ownsPlatformContext() const { return m_host == this; }

    // Around GL code outside the mirrors on the application's root context (the application's
    // frame, its present, the view's copy to the window): lending gives that code a fresh
    // context's state, making it current first when it is not; taking it back re-issues the
    // current context's whole record, when its platform context is the application's and current.
    // No-ops without a root drawing on the application's context.
    static void lendApplicationContext();
    static void reclaimApplicationContext();

    GLuint getDefaultFramebuffer() const { return m_framebuffer; }
    // A root without one first makes it with stencil storage of the physical screen size.
    GLuint getStencilRenderbuffer();
    void setRenderbufferSize(int width, int height);
    void allocStencilStorage(int width, int height);
    // As allocStencilStorage, but only the buffers asked for: depth alone, stencil alone, a packed
    // depth and stencil buffer at both attachment points for both (stencil alone where the driver
    // has no packed format), or none, each other attachment point left empty.
    void allocDepthStencilStorage(int width, int height, bool depth, bool stencil);
    // What the default framebuffer has attached now.
    bool hasDepthBuffer() const { return m_hasDepth; }
    bool hasStencilBuffer() const { return m_hasStencil; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // The canvas context whose picture this context shows (not owned), and that target's viewport
    // and scissor rectangles in its own coordinates (kept by whoever drives the target).
    CanvasContext* target() const { return m_target; }
    // A new target starts with neither scissor test nor bounds until it gives its own.
    void setTarget(CanvasContext* target);
    void setTargetViewport(int x, int y, int width, int height) { m_targetViewport = {x, y, width, height}; }
    void setTargetScissor(int x, int y, int width, int height) { m_targetScissor = {x, y, width, height}; }
    // The target's own scissor test, and whether its drawing buffer is only its canvas's part of
    // the screen (a context without a canvas draws on all of it). Drawn on the screen, a bounded
    // target stays inside that part whatever its boxes, as on a surface of its own.
    void setTargetScissorTest(bool on) { m_targetScissorTest = on; }
    void setTargetBounded(bool bounded) { m_targetBounded = bounded; }
    void applyViewport(bool force);
    // Issues the target's scissor box and test: in screen pixels, and held to a bounded target's
    // part of the screen, while the screen is bound.
    void applyScissor();

    bool drew() const { return m_drew; }
    void setDrew(bool value) { m_drew = value; }
    // The blit shows `texture` at the frame's end; the first call's flip stays for good.
    void drawCanvasToScreen(GLuint texture, bool flip);
    bool blitFlip() const;
    void endFrame();
    // Clears the default framebuffer's colour to transparent black (opaque black when `opaque`),
    // its depth to 1 and its stencil to 0 where it has them, whatever the scissor, write masks and
    // clear values, and leaves them, and the bound framebuffer, as they were (from the mirror: a
    // query would wait for a threaded driver).
    void clearDrawingBuffer(bool opaque);
    // The screen's picture cleared for the next frame (opaque for a target without alpha), unless
    // the target keeps its drawing buffer.
    void clearForNextFrame();
    // After a present the next picture starts cleared, but only once something draws into the
    // drawing buffer, or, from the next frame step on, reads it: a frame that draws nothing keeps
    // showing the last picture, and between two frames (a touch handler) a read still sees it while
    // a draw starts the new picture.
    void clearBeforeNextDraw() { m_clearPending = PendingClear::BeforeDraw; }
    void clearBeforeNextUse() { m_clearPending = PendingClear::BeforeUse; }
    bool clearPending() const { return m_clearPending != PendingClear::None; }
    // Starts the new picture now if a present asked for it (for a read, only once reads count).
    void clearIfPending(bool reading = false);
    // Binds the framebuffer the mirror records and re-applies viewport and scissor (frame begin).
    void rebindFramebuffer();

    // The root's blit program, made on first use and shared by the tree.
    DrawingBufferProgram* getSharedResources();

    // Draw calls of the current and the previous frame.
    static unsigned previousDrawCallCount();
    static void resetDrawCallCounts();

protected:
    // Called when the target changes (the screen's storage follows what its target asks for).
    virtual void targetChanged() {}
    // The new picture after a present: the drawing buffer cleared for it.
    virtual void startNewPicture() { clearForNextFrame(); }
    // The picture presented last is about to be read where it is (between two frames).
    virtual void readingPresentedPicture() {}
    void setStencilRenderbuffer(GLuint name, bool owned);
    void setDepthRenderbuffer(GLuint name, bool owned);
    GLuint depthRenderbuffer() const { return m_depthRenderbuffer; }

private:
    // The root with its own (the screen's) framebuffer bound: the target's boxes are mapped.
    bool screenBound() const;
    void createFramebuffer();
    // The stencil renderbuffer gets `format` storage at the attachment points it serves (none for
    // format 0: the storage is dropped).
    void allocRenderbufferStorage(GLenum format, int width, int height);

    CanvasContext* m_target = nullptr;
    bool m_drew = false;
    enum class PendingClear { None, BeforeDraw, BeforeUse };
    PendingClear m_clearPending = PendingClear::None;
    int m_maxTextureSize = 0;
    bool m_packedDepthStencil = false;
    bool m_depth24 = false;
    bool m_hasDepth = false;
    bool m_hasStencil = false;
    GLuint m_framebuffer = 0;
    GLuint m_stencilRenderbuffer = 0;
    GLuint m_depthRenderbuffer = 0;
    std::unique_ptr<oskit::gl::Context> m_eagl;
    // The platform context it draws on when it has one: its own, or the application's root.
    const oskit::gl::Context* m_platform = nullptr;
    // On a root drawing on the application's root context: GL code outside the mirrors may have
    // changed its state since it was lent (the next switch issues the whole record).
    bool m_lent = false;
    // The context whose platform context this one draws on (itself when it has one).
    GLContext* m_host = this;
    // On a host: the mirror its platform context's GL state matches, that of whichever context
    // drawing on it was current last.
    GLState* m_platformState = nullptr;
    // On a host: a child drawing on its platform context was current since the last flush.
    bool m_childWorkUnflushed = false;
    int m_kind;
    bool m_ownsStencilRenderbuffer = false;
    bool m_ownsDepthRenderbuffer = false;
    GLContext* m_parent;
    std::unique_ptr<GLState> m_glState;
    int m_childCount = 0;
    std::unique_ptr<DrawingBufferProgram> m_sharedResources;
    bool m_viewportMapped = false;
    bool m_scissorMapped = false;
    int m_id;
    int m_width = 0;
    int m_height = 0;
    bool m_viewportDirty = false;
    std::unique_ptr<DrawingBuffer> m_blit;
    // The target whose texture the blit shows (its size is the texture's).
    const CanvasContext* m_blitSource = nullptr;
    std::array<int, 4> m_targetViewport{0, 0, 0, 0};
    std::array<int, 4> m_targetScissor{0, 0, 0, 0};
    bool m_targetScissorTest = false;
    bool m_targetBounded = false;
};

}  // namespace tavix
