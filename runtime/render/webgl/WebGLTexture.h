#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/core/ObjectRef.h"
#include "runtime/render/image/CachedTexture.h"
#include "runtime/render/webgl/WebGLObject.h"

namespace tavix {

// A texture, carrying the image cache's record of it (the last image upload, its source file, use
// stamps) so the cache can drop its pixels and upload them again, the display list's smoothing
// flag and an optional separate alpha texture.
class WebGLTexture final : public WebGLObject {
public:
    // A new GL texture, tracked by the current native context's image cache.
    static WebGLTexture* create();
    // Wraps an existing GL texture, which the record then owns.
    static WebGLTexture* wrap(GLuint name);
    ~WebGLTexture() override;

    // Records an image upload: the texture is resident again (not unloaded, no placeholder, not
    // yet drawn). A restore-list entry it still has stays until the cache takes it off.
    void setUploadInfo(GLenum target, GLint level, GLenum internalFormat, int width, int height, GLenum type,
                       bool premultiplyAlpha, bool flipY);
    void setLastUsedGeneration(uint32_t generation) { m_cache.generation = generation; }
    // A non-empty path sets hasSource, which stays set.
    void setSourcePath(const std::string& path);
    void setUnloadRequested(bool value) { m_cache.unloaded = value; }
    void setRestoreQueued(bool value) { m_cache.inRestoreList = value; }
    void setPlaceholder(bool value) { m_cache.placeholder = value; }
    void setSmoothing(bool value) { m_smoothing = value; }
    // Holds `mask` (never none) in place of the previous one.
    void setAlphaMask(WebGLTexture* mask);

    // After a WebGL delete: out of the image cache, and the record's name cleared with the object's.
    void forgetName();

    // The size of `level` of `target` (TEXTURE_2D or a cube map face) as recorded when it was last
    // given storage, so framebuffer reads need not ask GL (an answer waits for the driver's
    // thread); none when no record is sure of it: GL was left to size or refuse the storage, the
    // image cache may swap the pixels, or the texture is another part's.
    std::optional<StorageSize> levelSize(GLenum target, GLint level) const;
    // Records the storage a call gave the level; none forgets it.
    void setLevelSize(GLenum target, GLint level, std::optional<StorageSize> size);
    void forgetLevelSizes() { m_levelSizes.clear(); }

    GLenum target() const { return m_cache.target; }
    GLenum internalFormat() const { return m_cache.internalFormat; }
    GLint level() const { return m_cache.level; }
    GLenum type() const { return m_cache.type; }
    bool flipY() const { return m_cache.flipY; }
    bool premultiplyAlpha() const { return m_cache.premultiply; }
    int width() const { return m_cache.width; }
    int height() const { return m_cache.height; }
    uint32_t lastUsedGeneration() const { return m_cache.generation; }
    bool restoreQueued() const { return m_cache.inRestoreList; }
    bool unloadRequested() const { return m_cache.unloaded; }
    bool isPlaceholder() const { return m_cache.placeholder; }
    bool hasSource() const { return m_cache.hasPath; }
    const std::string& sourcePath() const { return m_cache.path; }
    CachedTexture* cachedTexture() { return &m_cache; }
    bool smoothing() const { return m_smoothing; }
    WebGLTexture* alphaMask() const { return m_alphaMask.get(); }

private:
    explicit WebGLTexture(GLuint name);

    struct LevelSize {
        GLenum target;
        GLint level;
        StorageSize size;
    };

    CachedTexture m_cache;
    // Bounded by the faces and levels a texture can have: the calls check the level first.
    std::vector<LevelSize> m_levelSizes;
    // Off for a wrapped texture, whose owner gives it storage without WebGL's calls.
    bool m_sizesTracked = true;
    bool m_smoothing = true;
    ObjectRef<WebGLTexture> m_alphaMask;
};

}  // namespace tavix
