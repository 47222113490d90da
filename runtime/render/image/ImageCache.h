#pragma once

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

namespace tavix {

class GLContext;
class Image;
struct CachedTexture;

// The live textures of one native context and their low-memory policy. When memory turns low,
// 2D textures filled from image files and not drawn since their upload are swapped for a 1x1
// placeholder; a
// placeholder that is drawn again is decoded from its file and uploaded anew. When memory
// recovers every placeholder comes back, and while it stays good a placeholder that is drawn comes
// back at the next frame. Restoring stops after the entry that finds 15 ms spent. Main thread,
// with the runtime's GL context in place. Not owning.
class ImageCache {
public:
    explicit ImageCache(GLContext* glContext);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    void addTexture(CachedTexture* texture);
    void setCurrentTexture(CachedTexture* texture);
    void removeTexture(CachedTexture* texture);
    // The tracked texture bound to `target` (a cube-map face counts as the cube map) on the active
    // unit of the current GL state; none when nothing tracked here is bound there.
    CachedTexture* boundTexture(GLenum target) const;
    // Fills the texture bound to `target` on the active unit from the image, recording the upload in
    // its entry (nothing when boundTexture gives none). The upload goes through the GL context current
    // at the call, which stays current. GL's error flag is read after a file's upload, to see memory
    // run out; any other error it held is returned (GL_NO_ERROR when none), for the caller to keep
    // for whoever made it.
    GLenum uploadImage(GLenum target, GLint level, GLenum internalFormat, GLenum type, const Image& image,
                     bool premultiply, bool flipY);
    // The contents of `texture` at `level` change from something other than its file: a typed
    // array, a copy, a canvas, or any partial update. When that is the level its file filled, the
    // file no longer describes the texture, which from then on stays resident like every texture
    // without one. Before a `partial` update a placeholder first gets its file's pixels back, for
    // the update to change.
    void forgetFile(CachedTexture* texture, GLint level, bool partial);
    // Marks the tracked textures bound on the units in use of the current GL state as drawn (the
    // current texture when there is no state) and issues the counted draw.
    void drawElements(GLenum mode, GLsizei count, GLenum type, const void* offset);
    // The same for a draw of vertices in order: a placeholder drawn this way must come back too.
    void drawArrays(GLenum mode, GLint first, GLsizei count);
    // The device's memory state, every frame.
    void setLowMemory(bool low);

    CachedTexture* currentTexture() const { return m_current; }
    size_t textureCount() const { return m_textures.size(); }
    size_t restoreCount() const { return m_restoreList.size(); }
    bool lowMemory() const { return m_lowMemory; }
    uint32_t generation() const { return m_generation; }

private:
    // The tracked texture of GL name `name`; none for 0 or a name not tracked here.
    CachedTexture* find(GLuint name) const;
    void markDrawn(CachedTexture* texture);
    void markUnitsInUseDrawn();
    void queueForRestore(CachedTexture* texture);
    void unloadPass();
    void restorePass();
    // Returns whether the entry uploaded pixels (and so counts against the time budget).
    bool restoreEntry(CachedTexture* texture);
    void uploadPlaceholder(CachedTexture* texture);
    void reloadFromFile(CachedTexture* texture);
    // The context uploads go through: the current one, else the cache's own.
    GLContext* uploadContext() const;

    GLContext* m_glContext;
    CachedTexture* m_current = nullptr;
    std::vector<CachedTexture*> m_textures;
    std::deque<CachedTexture*> m_restoreList;
    uint32_t m_generation = 1;
    bool m_lowMemory = false;
};

}  // namespace tavix
