#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/CanvasContext.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/core/Variant.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/image/PixelBlock.h"
#include "runtime/render/webgl/WebGLArgs.h"
#include "runtime/render/webgl/WebGLObject.h"

namespace tavix {

class BatchContextRecord;
class GLContext;
class WebGLBuffer;
class WebGLExtensionRegistry;
class WebGLFramebuffer;
class WebGLProgram;
class WebGLRenderbuffer;
class WebGLShader;
class WebGLTexture;
class Image;
class ImageCache;

// WebGL names GLES2 lacks.
constexpr GLenum kUnpackFlipYWebGL = 0x9240;
constexpr GLenum kUnpackPremultiplyAlphaWebGL = 0x9241;
constexpr GLenum kUnpackColorspaceConversionWebGL = 0x9243;
constexpr GLenum kBrowserDefaultWebGL = 0x9244;
constexpr GLenum kFragmentShaderDerivativeHintOES = 0x8B8B;
// The largest buffer store a page may ask for; larger sizes answer OUT_OF_MEMORY at once.
constexpr uint64_t kMaxBufferBytes = uint64_t{256} << 20;
constexpr GLenum kHalfFloatOES = 0x8D61;
constexpr GLenum kDepthComponent24OES = 0x81A6;
constexpr GLenum kDepthStencil = 0x84F9;
constexpr GLenum kDepth24Stencil8OES = 0x88F0;

// Largest side of a rectangle read back into a buffer of the runtime's own.
constexpr GLsizei kMostReadSide = 16384;

// Context attribute bits as the canvas hands them over; 7 when the script gives no attributes.
enum WebGLAttributeFlags {
    WebGLAlpha = 1,
    WebGLAntialias = 2,
    WebGLDepth = 4,
    WebGLStencil = 8,
    WebGLPreserveDrawingBuffer = 16,
};

// The native side of one WebGL rendering context. It draws into the main GL context (the screen)
// when it is the main canvas's or has no canvas, and the screen is free; any other canvas gets a
// child GL context that renders into a colour texture, which the screen shows once its canvas
// becomes the main one. It keeps
// the bindings WebGL exposes as counted references and the WebGL-only state GL does not hold.
// A call WebGL refuses is dropped, its error logged ("WebGL.%s: Error(%s): %s") and kept for
// getError; nothing throws.
// Every operation first makes the context current. Main thread only.
class WebGLContext final : public CanvasContext {
public:
    // With a canvas: the main canvas attaches the main GL context at once, any other at its first
    // operation; both then take the canvas size. Without a canvas (flags 11 for the display list's
    // own context) the main GL context is attached at once.
    WebGLContext(CoreObject* canvas, int attributeFlags, bool mainCanvas = false, int canvasWidth = 1,
                 int canvasHeight = 1);
    ~WebGLContext() override;

    void createJSObject(JSContextRef context) override;

    // --- canvas operations
    void resize(int width, int height) override;
    std::string toDataURL(bool jpeg, double quality) override;
    void makeCurrent() override;
    void copyToTexture(uint32_t texture, uint32_t target, int level, uint32_t internalFormat) override;
    void copyToSubTexture(uint32_t texture, uint32_t target, int level, int xOffset, int yOffset) override;
    CoreObject* createTexture() override;
    void canvasBecameMain() override;
    bool drawingBufferHasAlpha() const override { return (m_attributeFlags & WebGLAlpha) != 0; }
    bool preservesDrawingBuffer() const override {
        return (m_attributeFlags & WebGLPreserveDrawingBuffer) != 0;
    }
    bool drawingBufferHasDepth() const override { return (m_attributeFlags & WebGLDepth) != 0; }
    bool drawingBufferHasStencil() const override { return (m_attributeFlags & WebGLStencil) != 0; }
    int getVersion() const { return 1; }
    // Null attaches the main GL context, or a child when the run mode is 1, the main one is taken
    // or the canvas is not the main one.
    void attachGLContext(GLContext* context);
    void drawToDrawingBuffer();
    void setCanvasWidth(int width);
    void setCanvasHeight(int height);
    int getContextAttributes() const { return m_attributeFlags; }
    // The rectangle read back and written (scaled to destWidth x destHeight) as a JPEG or PNG under
    // the tmp root; the file's path for script, empty on failure.
    std::string toTempFilePathSync(GLint x, GLint y, GLsizei width, GLsizei height, GLsizei destWidth,
                                   GLsizei destHeight, bool jpeg, float quality);
    // Native read-back into `dest` of `byteLength` bytes, `elementSize` bytes per element.
    void readPixelsChecked(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                           void* dest, size_t byteLength, size_t elementSize);

    // The context's entry in a GLBatch, destroyed with the context.
    void setBatchRecord(std::unique_ptr<BatchContextRecord> record);

    GLContext* glContext() const { return m_glContext; }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    int maxTextureSize() const { return m_maxTextureSize; }
    bool flipY() const { return m_flipY; }
    bool premultiplyAlpha() const { return m_premultiplyAlpha; }
    WebGLTexture* colorTexture() const { return m_colorTexture.get(); }
    WebGLFramebuffer* framebufferBinding() const { return m_framebufferBinding.get(); }
    WebGLProgram* currentProgram() const { return m_currentProgram.get(); }

    // --- operations that reach GL as they are
    void activeTexture(GLenum texture);
    void blendColor(float r, float g, float b, float a);
    void blendEquation(GLenum mode);
    void blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha);
    void blendFunc(GLenum sfactor, GLenum dfactor);
    void blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
    GLenum checkFramebufferStatus(GLenum target);
    void clearColor(float r, float g, float b, float a);
    void clearDepth(float depth);
    void clearStencil(GLint s);
    void colorMask(bool r, bool g, bool b, bool a);
    void compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint width, GLint height,
                              GLint border, ByteView data);
    void compressedTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint width,
                                 GLint height, GLenum format, ByteView data);
    void cullFace(GLenum mode);
    void depthFunc(GLenum func);
    void depthMask(bool flag);
    void depthRange(float zNear, float zFar);
    void disable(GLenum cap);
    void enable(GLenum cap);
    void disableVertexAttribArray(GLuint index);
    void enableVertexAttribArray(GLuint index);
    void finish();
    void flush();
    void frontFace(GLenum mode);
    void generateMipmap(GLenum target);
    void hint(GLenum target, GLenum mode);
    void lineWidth(float width);
    void polygonOffset(float factor, float units);
    void sampleCoverage(float value, bool invert);
    void stencilFunc(GLenum func, GLint ref, GLuint mask);
    void stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask);
    void stencilMask(GLuint mask);
    void stencilMaskSeparate(GLenum face, GLuint mask);
    void stencilOp(GLenum fail, GLenum zfail, GLenum zpass);
    void stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass);
    void texParameterf(GLenum target, GLenum pname, float param);
    void texParameteri(GLenum target, GLenum pname, GLint param);
    void uniform1f(UniformLocation location, float x);
    void uniform2f(UniformLocation location, float x, float y);
    void uniform3f(UniformLocation location, float x, float y, float z);
    void uniform4f(UniformLocation location, float x, float y, float z, float w);
    void uniform1i(UniformLocation location, GLint x);
    void uniform2i(UniformLocation location, GLint x, GLint y);
    void uniform3i(UniformLocation location, GLint x, GLint y, GLint z);
    void uniform4i(UniformLocation location, GLint x, GLint y, GLint z, GLint w);
    void uniform1fv(UniformLocation location, FloatArray v);
    void uniform2fv(UniformLocation location, FloatArray v);
    void uniform3fv(UniformLocation location, FloatArray v);
    void uniform4fv(UniformLocation location, FloatArray v);
    void uniform1iv(UniformLocation location, IntArray v);
    void uniform2iv(UniformLocation location, IntArray v);
    void uniform3iv(UniformLocation location, IntArray v);
    void uniform4iv(UniformLocation location, IntArray v);
    void uniformMatrix2fv(UniformLocation location, bool transpose, FloatArray v);
    void uniformMatrix3fv(UniformLocation location, bool transpose, FloatArray v);
    void uniformMatrix4fv(UniformLocation location, bool transpose, FloatArray v);
    void vertexAttrib1f(GLuint index, float x);
    void vertexAttrib2f(GLuint index, float x, float y);
    void vertexAttrib3f(GLuint index, float x, float y, float z);
    void vertexAttrib4f(GLuint index, float x, float y, float z, float w);
    void vertexAttrib1fv(GLuint index, FloatArray v);
    void vertexAttrib2fv(GLuint index, FloatArray v);
    void vertexAttrib3fv(GLuint index, FloatArray v);
    void vertexAttrib4fv(GLuint index, FloatArray v);
    void vertexAttribPointer(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride,
                             int64_t offset);

    // --- bindings
    void bindBuffer(GLenum target, WebGLBuffer* buffer);
    void bindFramebuffer(GLenum target, WebGLFramebuffer* framebuffer);
    void bindRenderbuffer(GLenum target, WebGLRenderbuffer* renderbuffer);
    void bindTexture(GLenum target, WebGLTexture* texture);
    void useProgram(WebGLProgram* program);

    // --- draw, clear, rectangles, pixel store
    void clear(GLbitfield mask);
    void drawArrays(GLenum mode, GLint first, GLsizei count);
    void drawElements(GLenum mode, GLsizei count, GLenum type, int64_t offset);
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    void scissor(GLint x, GLint y, GLsizei width, GLsizei height);
    void copyTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
                        GLsizei height, GLint border);
    void copyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                           GLsizei width, GLsizei height);
    void pixelStorei(GLenum pname, GLint value);

    // --- objects
    Variant createBuffer();
    Variant createFramebuffer();
    Variant createProgram();
    Variant createRenderbuffer();
    Variant createShader(GLenum type);
    // The script's createTexture (the canvas slot of that name copies the canvas instead).
    Variant createWebGLTexture();
    void deleteBuffer(WebGLBuffer* buffer);
    void deleteFramebuffer(WebGLFramebuffer* framebuffer);
    void deleteProgram(WebGLProgram* program);
    void deleteRenderbuffer(WebGLRenderbuffer* renderbuffer);
    void deleteShader(WebGLShader* shader);
    void deleteTexture(WebGLTexture* texture);
    void attachShader(WebGLProgram* program, WebGLShader* shader);
    void detachShader(WebGLProgram* program, WebGLShader* shader);
    void compileShader(WebGLShader* shader);
    void linkProgram(WebGLProgram* program);
    void validateProgram(WebGLProgram* program);
    void bindAttribLocation(WebGLProgram* program, GLuint index, const std::string& name);
    void shaderSource(WebGLShader* shader, const std::string& source);
    void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                 WebGLRenderbuffer* renderbuffer);
    void framebufferRenderbufferName(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                     GLuint name);
    void framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, WebGLTexture* texture,
                              GLint level);
    void renderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height);
    // A number is a size; a typed array or ArrayBuffer the data; anything else does nothing.
    void bufferData(GLenum target, const Variant& sizeOrData, GLenum usage);
    void bufferDataRaw(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
    void bufferSubData(GLenum target, int64_t offset, ByteView data);

    // --- pixels in and out
    void texImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                    GLint border, GLenum format, GLenum type, ByteView pixels);
    void texSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                       GLsizei height, GLenum format, GLenum type, ByteView pixels);
    // Image sources, decoded with the unpack flags. A whole-texture upload goes through the image
    // cache into the bound texture; an image without a picture yet is refused (INVALID_VALUE).
    void texImage2DImage(GLenum target, GLint level, GLenum internalFormat, GLenum format, GLenum type,
                         Image* image);
    void texSubImage2DImage(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLenum format,
                            GLenum type, Image* image);
    // A canvas source given by its rendering context (null: no context).
    void texImage2DCanvas(GLenum target, GLint level, GLenum internalFormat, GLenum format, GLenum type,
                          CanvasContext* source);
    void texSubImage2DCanvas(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLenum format,
                             GLenum type, CanvasContext* source);
    // ImageData sources: `pixels` holds width x height straight-alpha RGBA pixels, rows packed
    // whatever the unpack alignment, converted with the unpack flags into `format` and `type`.
    void texImage2DPixels(GLenum target, GLint level, GLenum internalFormat, GLenum format, GLenum type,
                          GLsizei width, GLsizei height, ByteView pixels);
    void texSubImage2DPixels(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLenum format, GLenum type,
                             GLsizei width, GLsizei height, ByteView pixels);
    void uploadTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                          GLint border, GLenum format, GLenum type, const void* pixels);
    void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                    ByteView view);
    // After a read-back of the drawing buffer of a context made without alpha: the pixels read
    // inside it report alpha as opaque, as a buffer without alpha does.
    void readOpaque(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                    void* pixels) const;

    // --- queries
    Variant getParameter(GLenum pname);
    bool getActiveAttrib(WebGLProgram* program, GLuint index, ActiveVariable& out);
    bool getActiveUniform(WebGLProgram* program, GLuint index, ActiveVariable& out);
    GLint getAttribLocation(WebGLProgram* program, const std::string& name);
    // Script's code of the location, tied to `program` (see UniformLocation); null for none.
    Variant getUniformLocation(WebGLProgram* program, const std::string& name);
    // The GL location itself, -1 for none (the runtime's own drawing uses these).
    GLint getUniformLocationRaw(WebGLProgram* program, const std::string& name);
    // The code of the location, tied to `program`; 0 for none.
    uint32_t uniformLocationCode(WebGLProgram* program, const std::string& name);
    // Whether a uniform call may set `location`: not for null (nothing happens) nor for a location
    // of another program than the current one (INVALID_OPERATION, reported for `operation`).
    bool uniformTarget(const char* operation, UniformLocation location);
    // The GL integer itself, -1 for none (the renderer's own programs use these).
    GLint getProgramParameter(WebGLProgram* program, GLenum pname);
    GLint getShaderParameter(WebGLShader* shader, GLenum pname);
    // The page's answers, typed as WebGL defines them (a boolean for the statuses, null with
    // INVALID_ENUM for a name the query does not know).
    Variant programParameter(WebGLProgram* program, GLenum pname);
    Variant shaderParameter(WebGLShader* shader, GLenum pname);
    Variant bufferParameter(GLenum target, GLenum pname);
    Variant renderbufferParameter(GLenum target, GLenum pname);
    Variant texParameter(GLenum target, GLenum pname);
    // The source as the page gave it, null for no shader.
    Variant shaderSourceOf(WebGLShader* shader);
    std::string getProgramInfoLog(WebGLProgram* program);
    std::string getShaderInfoLog(WebGLShader* shader);
    GLint getBufferParameter(GLenum target, GLenum pname);
    GLint getRenderbufferParameter(GLenum target, GLenum pname);
    // The bound framebuffer's attachment: its type, the game's texture or renderbuffer object, and
    // a texture's level and cube map face.
    Variant getFramebufferAttachmentParameter(GLenum target, GLenum attachment, GLenum pname);
    GLint getTexParameter(GLenum target, GLenum pname);
    // False (INVALID_ENUM) for a shader or precision type WebGL does not know.
    bool getShaderPrecisionFormat(GLenum shaderType, GLenum precisionType, GLint& rangeMin, GLint& rangeMax,
                                  GLint& precision);
    double getVertexAttribOffset(GLuint index, GLenum pname);
    // Typed as WebGL defines them; null with INVALID_ENUM or INVALID_OPERATION for what is not there.
    Variant getVertexAttrib(GLuint index, GLenum pname);
    Variant getUniform(WebGLProgram* program, UniformLocation location);
    GLenum getError();
    bool isEnabled(GLenum cap);
    bool isBuffer(WebGLBuffer* buffer);
    bool isFramebuffer(WebGLFramebuffer* framebuffer);
    bool isProgram(WebGLProgram* program);
    bool isRenderbuffer(WebGLRenderbuffer* renderbuffer);
    bool isShader(WebGLShader* shader);
    bool isTexture(WebGLTexture* texture);
    Variant getExtension(const std::string& name);
    std::vector<std::string> getSupportedExtensions();

    // Logs "WebGL.%s: Error(%s): %s" at ERROR and records `error` for getError: each distinct error
    // is held once until getError hands it out, the earliest first, before any error of GL itself.
    void reportError(const char* operation, GLenum error, const char* text);

private:
    bool onScreen() const;
    // Whether an attachment call may go ahead: `target` is FRAMEBUFFER and the game bound a
    // framebuffer of its own (else the error is reported).
    bool gameFramebufferBound(const char* call, GLenum target);
    // The screen pixel (GL's rows, up from the bottom) where the page canvas's first pixel lies:
    // where its style places it, which is where reads of its picture start.
    static std::array<GLint, 2> screenOrigin();
    // The canvas-unit rectangle in screen pixels when drawing on screen, unchanged otherwise.
    std::array<GLint, 4> screenRect(GLint x, GLint y, GLsizei width, GLsizei height) const;
    // Whether the screen shows the canvas at another size than its own or away from its corner (a
    // canvas pixel is not the screen pixel of its coordinates), and the screen is what copies read
    // now.
    bool screenScaled() const;
    // copyTexImage2D (`sub` false) or copyTexSubImage2D from the scaled screen: the canvas-unit
    // rectangle at canvas-pixel size, each pixel the screen pixel under its centre; outside the
    // drawing buffer zeros, or for a sub-copy the texels left as they are.
    void copyFromScaledScreen(GLenum target, GLint level, GLenum internalFormat, GLint xoffset, GLint yoffset,
                              GLint x, GLint y, GLsizei width, GLsizei height, GLint border, bool sub);
    // The canvas-unit rectangle as RGBA rows (bottom first), each pixel the screen pixel under its
    // centre; zeros outside the drawing buffer and off the screen.
    std::vector<uint8_t> sampleScaledScreen(GLint x, GLint y, GLsizei width, GLsizei height) const;
    // The part of a canvas-unit rectangle inside the drawing buffer, [left, right) x [bottom, top).
    struct DrawingBufferPart {
        int64_t left, bottom, right, top;
        bool empty() const { return left >= right || bottom >= top; }
    };
    DrawingBufferPart drawingBufferPart(GLint x, GLint y, GLsizei width, GLsizei height) const;
    // Runs `use` with a framebuffer bound that holds `pixels` (RGBA rows of `width`), then binds
    // the framebuffer bound before again.
    void withPictureBound(const std::vector<uint8_t>& pixels, GLsizei width, GLsizei height,
                          const std::function<void()>& use);
    // Whether readPixels or a texture copy of the rectangle cannot take the screen's pixels as they
    // are: the canvas shown scaled or moved, or a rectangle reaching past the drawing buffer into
    // the rest of the screen.
    bool readsScaledScreen(GLint x, GLint y, GLsizei width, GLsizei height) const;
    // readPixels from the screen in drawing-buffer pixels into `out`, which holds the rectangle's
    // `pixelSize`-byte pixels at the pack alignment; the bytes of pixels outside the drawing buffer
    // are left as they are.
    void readScaledScreen(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                          size_t pixelSize, uint8_t* out);
    // Puts the part `inside` of the rectangle (x, y, width, height) into its place in `out` (the
    // rectangle's `pixelSize`-byte pixels at the pack alignment); `read` reads the part's rows,
    // bottom first, at the pack alignment into the buffer it is given.
    static void placeReadPart(GLint x, GLint y, GLsizei width, const DrawingBufferPart& inside, size_t pixelSize,
                              uint8_t* out,
                              const std::function<void(std::vector<uint8_t>&)>& read);
    // The part of a rectangle inside [0, width) x [0, height).
    static DrawingBufferPart partInside(GLint x, GLint y, GLsizei w, GLsizei h, int64_t width, int64_t height);
    // The size of the colour attachment of the bound framebuffer object, from the attachment's
    // record, or else from GL (and then recorded); false when none is bound or GL cannot tell it.
    bool framebufferObjectSize(int64_t& width, int64_t& height);
    // The rectangle's part inside the bound framebuffer object when it reaches past its edges;
    // false when no object is bound or the rectangle lies within it (GL reads it as it is).
    bool pastFramebufferObject(GLint x, GLint y, GLsizei width, GLsizei height, DrawingBufferPart& inside);
    // copyTexImage2D (`sub` false) or copyTexSubImage2D of a rectangle reaching past the bound
    // framebuffer object: zeros where it lies outside, or for a sub-copy the texels left as they are.
    void copyPastFramebufferObject(GLenum target, GLint level, GLenum internalFormat, GLint xoffset,
                                   GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height, GLint border,
                                   bool sub, const DrawingBufferPart& inside);
    // readPixels of a rectangle reaching past the bound framebuffer object: the bytes of pixels
    // outside it are left as they are.
    void readPastFramebufferObject(GLint x, GLint y, GLsizei width, GLenum format, GLenum type, size_t pixelSize,
                                   const DrawingBufferPart& inside, uint8_t* out);
    // Keeps `error` for getError (once, after those kept before), without a log line.
    void holdError(GLenum error);
    // Moves the errors GL holds into those getError hands out, so the error of a call made next
    // is its own; true when there were any.
    bool holdGLErrors();
    void markDrawn();
    // The screen's new picture starts (cleared) at the first draw into it or read of it after a
    // present (a read between two frames still sees the last picture): `drawingBufferUsed` when the
    // call goes to the bound framebuffer, `screenPictureUsed` when it reads the canvas's picture
    // whatever is bound.
    void drawingBufferUsed(bool reading);
    void screenPictureUsed();
    // The game's colour mask to GL, with alpha writes off while the drawing buffer of a context
    // without alpha is bound: its alpha stays one.
    void applyColorMask();
    bool opaqueDrawingBufferBound() const;
    // Whether the drawing buffer is bound and was made without `attribute` (WebGLDepth or
    // WebGLStencil): the game sees no such buffer even where the storage has one (the screen's
    // storage follows its target, which may be another context, or none).
    bool drawingBufferHides(int attribute) const;
    // The game's depth and stencil tests to GL, each kept off while the bound drawing buffer
    // hides its buffer.
    void applyDepthStencilTest();
    void setCapability(GLenum cap, bool on);
    bool canvasIsMain() const;
    // The screen shows this off-screen context's colour texture from now on.
    void showColorTexture();
    // The running native context's texture cache; none outside a host.
    static ImageCache* imageCache();
    void initGLLimits();
    // Gives the boxes their first value and issues them.
    void startBoxes();
    // An off-screen drawing buffer of the canvas size: a new colour texture and depth and stencil
    // storage, all cleared.
    void resetDrawingBuffer();
    WebGLExtensionRegistry& extensionRegistry();
    // The bytes of the canvas read back right side up (RGBA, width x height).
    std::vector<uint8_t> readCanvasPixels(bool& bottomUp, int& readWidth, int& readHeight);
    template <class Object>
    Variant adoptNew(Object* object);
    template <class Upload>
    bool prepareUpload(const char* operation, GLsizei width, GLsizei height, GLenum format, GLenum type,
                       ByteView pixels, Upload upload);
    template <class ChildCopy, class Upload>
    void copyCanvasInto(uint32_t texture, uint32_t target, ChildCopy childCopy, Upload upload);
    // Before the contents of the texture bound to `target` at `level` change other than by a whole
    // image upload (wholly, or `partial`ly, even from an image): the file that filled that level no
    // longer describes it.
    void forgetTextureFile(GLenum target, GLint level, bool partial);
    // The texture object the active unit has bound for `target` (a cube face counts as the cube
    // map); null when none or not a WebGL texture.
    WebGLTexture* boundTextureObject(GLenum target) const;
    // After a call that gives `level` of the texture bound to `target` new storage: its size when
    // GL surely takes the call, none when GL decides or may refuse it.
    void recordLevelSize(GLenum target, GLint level, std::optional<StorageSize> size);
    bool vertexIndexValid(const char* operation, GLuint index);
    // --- WebGL's argument checks (WebGLContextChecks.cpp): false, with the error reported, when a
    // call is refused before it reaches GL.
    GLint maxTextureSizeFor(GLenum target) const;
    bool checkTexImage(const char* operation, GLenum target, GLint level, GLsizei width, GLsizei height,
                       GLint border);
    bool checkTexSubImage(const char* operation, GLenum target, GLint level, GLint xoffset, GLint yoffset,
                          GLsizei width, GLsizei height);
    // The format and type of an upload from an image, canvas or ImageData, in a browser's order:
    // internalformat, format, type, then whether they go together.
    bool checkSourceFormat(const char* operation, GLenum internalFormat, GLenum format, GLenum type);
    // RGBA pixels (premultiplied, from a canvas, or straight, from ImageData) turned into what the
    // unpack flags, `format` and `type` ask for; none without memory.
    PixelBlock convertRgba(const uint8_t* rgba, GLsizei width, GLsizei height, bool premultiplied, GLenum format,
                           GLenum type) const;
    // The converted pixels of an ImageData upload; none, with the error reported, when its array is
    // shorter than its size says or memory runs out.
    PixelBlock imageDataPixels(const char* operation, GLsizei width, GLsizei height, ByteView pixels, GLenum format,
                               GLenum type);
    // A 2D canvas's picture read back and converted, when the flags, format or type ask for other
    // pixels than it keeps; false when the GPU copy is to run instead.
    bool uploadCanvasPixels(GLenum target, GLint level, GLenum internalFormat, bool sub, GLint xoffset, GLint yoffset,
                            GLenum format, GLenum type, CanvasContext* source);
    // A format of an offered extension, and exactly the bytes its blocks take for the rectangle.
    bool checkCompressedData(const char* operation, GLenum format, GLsizei width, GLsizei height,
                             const ByteView& data);
    bool checkVertexAttribPointer(GLuint index, GLint size, GLenum type, GLsizei stride, int64_t offset);
    bool checkDrawArrays(GLenum mode, GLint first, GLsizei count);
    bool checkDrawElements(GLenum mode, GLsizei count, GLenum type, int64_t offset);
    // A linked program in use, live buffers behind its enabled arrays, and `vertices` whole
    // vertices in each array it reads.
    bool checkVertexRange(const char* operation, uint64_t vertices);
    // The fewest whole vertices among the enabled arrays the current program reads (UINT64_MAX with
    // none).
    uint64_t vertexCapacity() const;
    // The buffer bound to `target` (ARRAY_BUFFER or ELEMENT_ARRAY_BUFFER) for a data call, null
    // (with the error) when there is none or the target is another.
    WebGLBuffer* boundBufferFor(const char* operation, GLenum target);
    // False (with the error) when an enabled attribute array has no live buffer behind its pointer
    // (never set, set without one, or deleted): GL would then take the array's offset as an address
    // in this process.
    bool attribBuffersLive(const char* operation);
    // makeCurrent, and whether a GL context is there to work on.
    bool ready();

    std::unique_ptr<WebGLExtensionRegistry> m_extensions;
    int m_maxTextureSize = 0;
    int m_maxCubeMapSize = 0;
    int m_maxRenderbufferSize = 0;
    bool m_premultiplyAlpha = false;
    ObjectRef<WebGLProgram> m_currentProgram;
    ObjectRef<WebGLBuffer> m_arrayBufferBinding;
    ObjectRef<WebGLBuffer> m_elementArrayBufferBinding;
    // The array buffer each attribute's pointer was last set with, by index; held as GL holds it.
    std::vector<ObjectRef<WebGLBuffer>> m_attribBuffers;
    ObjectRef<WebGLRenderbuffer> m_renderbufferBinding;
    ObjectRef<WebGLFramebuffer> m_framebufferBinding;
    GLContext* m_glContext = nullptr;
    std::unique_ptr<GLContext> m_ownGLContext;
    int m_attributeFlags;
    GLuint m_defaultFramebuffer = 0;
    bool m_flipY = false;
    // Kept only to be read back: images upload as decoded, and GL's mipmap hint changes nothing.
    GLenum m_colorspaceConversion = kBrowserDefaultWebGL;
    GLenum m_mipmapHint = GL_DONT_CARE;
    // The colour mask as the game set it (GL's may differ, see applyColorMask).
    std::array<bool, 4> m_colorMask{true, true, true, true};
    // The depth and stencil tests as the game set them (GL's may differ, see applyDepthStencilTest).
    bool m_depthTest = false;
    bool m_stencilTest = false;
    // The scissor test as the game set it (GL's is on too while a draw must stay inside the canvas's
    // part of the screen, see GLContext::applyScissor).
    bool m_scissorTest = false;
    int m_width = 1;
    int m_height = 1;
    // The viewport and scissor boxes as script sees them, in canvas units: the drawing buffer's at
    // creation, then as set (an off-screen canvas's resize puts its viewport back to the whole).
    std::array<GLint, 4> m_viewportBox{};
    std::array<GLint, 4> m_scissorBox{};
    ObjectRef<WebGLTexture> m_colorTexture;
    bool m_hasCanvas;
    std::unique_ptr<BatchContextRecord> m_batchRecord;
    // Errors reported and not yet handed out by getError, in the order they were first seen.
    std::vector<GLenum> m_errors;
};

}  // namespace tavix
