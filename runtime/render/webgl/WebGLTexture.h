#pragma once

#include <string>

#include "runtime/core/ObjectRef.h"
#include "runtime/render/webgl/WebGLObject.h"

namespace tavix {

// A texture, with what an image cache needs to drop its pixels and upload them again (the last
// image upload, its source file, use stamps), the display list's smoothing flag and an optional
// separate alpha texture.
class WebGLTexture final : public WebGLObject {
public:
    // A new GL texture.
    static WebGLTexture* create();
    // Wraps an existing GL texture, which the record then owns.
    static WebGLTexture* wrap(GLuint name);
    ~WebGLTexture() override;

    void setUploadInfo(GLenum target, GLint level, GLenum internalFormat, int width, int height, GLenum type,
                       bool premultiplyAlpha, bool flipY);
    void setLastUsedGeneration(uint32_t generation) { m_lastUsedGeneration = generation; }
    // A non-empty path sets hasSource, which stays set.
    void setSourcePath(const std::string& path);
    void setUnloadRequested(bool value) { m_unloadRequested = value; }
    void setRestoreQueued(bool value) { m_restoreQueued = value; }
    void setPlaceholder(bool value) { m_isPlaceholder = value; }
    void setSmoothing(bool value) { m_smoothing = value; }
    // Holds `mask` (never none) in place of the previous one.
    void setAlphaMask(WebGLTexture* mask);

    GLenum target() const { return m_target; }
    GLenum internalFormat() const { return m_internalFormat; }
    GLint level() const { return m_level; }
    GLenum type() const { return m_type; }
    bool flipY() const { return m_flipY; }
    bool premultiplyAlpha() const { return m_premultiplyAlpha; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    uint32_t lastUsedGeneration() const { return m_lastUsedGeneration; }
    bool restoreQueued() const { return m_restoreQueued; }
    bool unloadRequested() const { return m_unloadRequested; }
    bool isPlaceholder() const { return m_isPlaceholder; }
    bool hasSource() const { return m_hasSource; }
    const std::string& sourcePath() const { return m_sourcePath; }
    bool smoothing() const { return m_smoothing; }
    WebGLTexture* alphaMask() const { return m_alphaMask.get(); }

private:
    explicit WebGLTexture(GLuint name) : WebGLObject(name, WebGLClass::Texture) {}

    GLenum m_target = 0;
    GLenum m_internalFormat = 0;
    GLint m_level = 0;
    GLenum m_type = 0;
    bool m_flipY = false;
    bool m_premultiplyAlpha = false;
    int m_width = -1;
    int m_height = -1;
    uint32_t m_lastUsedGeneration = 0;
    bool m_restoreQueued = false;
    bool m_unloadRequested = false;
    bool m_isPlaceholder = false;
    bool m_hasSource = false;
    std::string m_sourcePath;
    bool m_smoothing = true;
    ObjectRef<WebGLTexture> m_alphaMask;
};

}  // namespace tavix
