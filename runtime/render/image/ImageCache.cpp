#include "runtime/render/image/ImageCache.h"

#include <algorithm>

#include "runtime/core/Log.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/image/CachedTexture.h"
#include "runtime/render/image/Image.h"
#include "runtime/render/image/ImageDecoder.h"
#include "runtime/render/image/TextureUpload.h"

namespace tavix {

namespace {

// The cache binds each texture it fills; on leaving, the active unit gets back what it had before,
// for the game's next draw and for the record.
class ActiveTextureKeeper {
public:
    ActiveTextureKeeper()
        : m_state(GLState::current()),
          m_bound(m_state ? GLState::getBoundTexture(m_state->activeUnit, GL_TEXTURE_2D) : 0) {}
    ~ActiveTextureKeeper() {
        if (m_state) {
            GLState::bindTexture(GL_TEXTURE_2D, m_bound);
        }
    }
    ActiveTextureKeeper(const ActiveTextureKeeper&) = delete;
    ActiveTextureKeeper& operator=(const ActiveTextureKeeper&) = delete;

private:
    GLState* m_state;
    GLuint m_bound;
};

constexpr double kRestoreBudgetMs = 15.0;
constexpr uint8_t kZeroTexel[4] = {0, 0, 0, 0};

template <class List>
void eraseFirst(List& list, CachedTexture* texture) {
    auto found = std::find(list.begin(), list.end(), texture);
    if (found != list.end()) {
        list.erase(found);
    }
}

}  // namespace

ImageCache::ImageCache(GLContext* glContext) : m_glContext(glContext) {}

ImageCache::~ImageCache() {
    for (CachedTexture* texture : m_textures) {
        texture->cache = nullptr;
    }
}

void ImageCache::addTexture(CachedTexture* texture) {
    if (texture) {
        m_textures.push_back(texture);
        texture->cache = this;
    }
}

void ImageCache::setCurrentTexture(CachedTexture* texture) {
    m_current = texture;
}

void ImageCache::removeTexture(CachedTexture* texture) {
    if (texture && texture->cache == this) {
        texture->cache = nullptr;
    }
    eraseFirst(m_textures, texture);
    eraseFirst(m_restoreList, texture);
    if (m_current == texture) {
        m_current = nullptr;
    }
}

CachedTexture* ImageCache::boundTexture(GLenum target) const {
    GLState* state = GLState::current();
    return find(state ? GLState::getBoundTexture(state->activeUnit, target) : 0);
}

CachedTexture* ImageCache::find(GLuint name) const {
    if (name == 0) {
        return nullptr;
    }
    // Usually the texture bound last; another unit may have been bound since.
    if (m_current && m_current->name == name) {
        return m_current;
    }
    auto found = std::find_if(m_textures.begin(), m_textures.end(),
                              [name](const CachedTexture* texture) { return texture->name == name; });
    return found != m_textures.end() ? *found : nullptr;
}

GLenum ImageCache::uploadImage(GLenum target, GLint level, GLenum internalFormat, GLenum type,
                             const Image& image, bool premultiply, bool flipY) {
    // GL fills what the active unit has bound, so that texture's entry records the upload.
    CachedTexture* texture = boundTexture(target);
    if (!texture) {
        return GL_NO_ERROR;
    }
    texture->target = target;
    texture->level = level;
    texture->internalFormat = internalFormat;
    texture->type = type;
    texture->width = image.width();
    texture->height = image.height();
    texture->premultiply = premultiply;
    texture->flipY = flipY;
    texture->generation = 0;
    // The new pixels make the texture resident. A restore-list entry it may still have keeps its
    // flag; the restore pass drops it.
    texture->unloaded = false;
    texture->placeholder = false;
    int width = 0;
    int height = 0;
    PixelBlock pixels;
    if (image.source() == Image::SourceFile) {
        // Only a 2D texture comes back from its file: a cube map's faces come from six, and its name
        // cannot be bound to the 2D target the swap uploads through.
        const bool restorable = target == GL_TEXTURE_2D;
        texture->path = restorable ? image.path() : std::string();
        texture->hasPath = restorable;
        pixels = decodeTextureFile(image.path(), &width, &height, internalFormat, type, premultiply, flipY);
    } else if (image.source() == Image::SourceMemory) {
        // Pixels from bytes have no file to come back from, so the texture is never unloaded; an
        // earlier file would otherwise replace them.
        texture->path.clear();
        texture->hasPath = false;
        pixels = decodeTextureMemory(image.data(), image.dataSize(), &width, &height, internalFormat, type,
                                     premultiply, flipY);
    }
    // The decoded size is what the block holds; the file may have changed since its header was read.
    if (pixels) {
        texture->width = width;
        texture->height = height;
    }
    texImage2DChecked(uploadContext(), target, level, static_cast<GLint>(internalFormat), texture->width,
                      texture->height, 0, internalFormat, type, pixels.get());
    if (!texture->hasPath) {
        return GL_NO_ERROR;
    }
    const GLenum error = GLState::getError();
    if (error != GL_OUT_OF_MEMORY) {
        return error;
    }
    GLState::texImage2D(target, level, static_cast<GLint>(internalFormat), 1, 1, 0, internalFormat, type,
                        kZeroTexel);
    texture->generation = m_generation;
    texture->unloaded = false;
    texture->placeholder = true;
    return GL_NO_ERROR;
}

GLContext* ImageCache::uploadContext() const {
    // The texture was bound in the context current now (a child's, for an off-screen canvas);
    // switching to another would fill whatever that one has bound.
    GLContext* current = GLContext::current();
    return current ? current : m_glContext;
}

void ImageCache::forgetFile(CachedTexture* texture, GLint level, bool partial) {
    if (!texture || !texture->hasPath || level != texture->level) {
        return;
    }
    if (partial && texture->placeholder) {
        const ActiveTextureKeeper keep;
        reloadFromFile(texture);
    }
    texture->path.clear();
    texture->hasPath = false;
    // Resident from now on; a restore-list entry it may still have is dropped by the restore pass.
    texture->unloaded = false;
    texture->placeholder = false;
}

void ImageCache::drawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) {
    markUnitsInUseDrawn();
    GLState::drawElements(mode, count, type, offset);
}

void ImageCache::drawArrays(GLenum mode, GLint first, GLsizei count) {
    markUnitsInUseDrawn();
    GLState::drawArrays(mode, first, count);
}

void ImageCache::markUnitsInUseDrawn() {
    // The draw samples what its program's samplers name, which the mirror does not know; every unit
    // in use counts, so nothing a draw may sample is taken for unused. The texture bound last may
    // sit on none of them by now.
    if (const GLState* state = GLState::current()) {
        const size_t used = std::min<size_t>(state->unitsInUse, state->units.size());
        for (size_t unit = 0; unit < used; ++unit) {
            markDrawn(find(state->units[unit].texture2D));
            markDrawn(find(state->units[unit].textureCubeMap));
        }
    } else {
        markDrawn(m_current);
    }
}

void ImageCache::markDrawn(CachedTexture* texture) {
    if (!texture) {
        return;
    }
    if (texture->unloaded || texture->placeholder) {
        texture->unloaded = false;
        queueForRestore(texture);
    }
    texture->generation = m_generation;
}

void ImageCache::setLowMemory(bool low) {
    if (low != m_lowMemory) {
        m_lowMemory = low;
        if (low) {
            unloadPass();
        } else {
            // Memory is back: every placeholder gets its pixels again, drawn or not.
            for (CachedTexture* texture : m_textures) {
                if (texture->hasPath && texture->placeholder) {
                    texture->unloaded = false;
                    queueForRestore(texture);
                }
            }
        }
        restorePass();
        return;
    }
    if (!low && !m_restoreList.empty()) {
        restorePass();
    }
}

void ImageCache::queueForRestore(CachedTexture* texture) {
    if (!texture->inRestoreList) {
        m_restoreList.push_back(texture);
        texture->inRestoreList = true;
    }
}

void ImageCache::unloadPass() {
    for (CachedTexture* texture : m_textures) {
        if (!texture->hasPath) {
            continue;
        }
        if (!texture->unloaded && texture->generation != m_generation) {
            texture->unloaded = true;
            queueForRestore(texture);
        } else if (texture->placeholder && texture->generation == m_generation) {
            queueForRestore(texture);
        }
    }
}

void ImageCache::restorePass() {
    const ActiveTextureKeeper keep;
    const auto start = std::chrono::steady_clock::now();
    while (!m_restoreList.empty()) {
        CachedTexture* texture = m_restoreList.front();
        m_restoreList.pop_front();
        texture->inRestoreList = false;
        if (!restoreEntry(texture)) {
            continue;
        }
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        if (spent.count() > kRestoreBudgetMs) {
            break;
        }
    }
}

bool ImageCache::restoreEntry(CachedTexture* texture) {
    if (texture->unloaded == texture->placeholder) {
        return false;
    }
    if (texture->unloaded) {
        // Memory recovered before the swap: the texture still holds its pixels.
        if (!m_lowMemory) {
            texture->unloaded = false;
            return false;
        }
        GLState::bindTexture(GL_TEXTURE_2D, texture->name);
        uploadPlaceholder(texture);
        texture->placeholder = true;
        return true;
    }
    reloadFromFile(texture);
    return true;
}

void ImageCache::uploadPlaceholder(CachedTexture* texture) {
    GLState::texImage2D(GL_TEXTURE_2D, texture->level, static_cast<GLint>(texture->internalFormat), 1, 1, 0,
                        texture->internalFormat, texture->type, kZeroTexel);
}

void ImageCache::reloadFromFile(CachedTexture* texture) {
    int width = 0;
    int height = 0;
    PixelBlock pixels =
        decodeTextureFile(texture->path, &width, &height, texture->internalFormat, texture->type,
                          texture->premultiply, texture->flipY);
    GLState::bindTexture(GL_TEXTURE_2D, texture->name);
    // A file that no longer decodes leaves the placeholder in place.
    if (!pixels) {
        return;
    }
    texImage2DChecked(uploadContext(), GL_TEXTURE_2D, texture->level,
                      static_cast<GLint>(texture->internalFormat), width, height, 0, texture->internalFormat,
                      texture->type, pixels.get());
    if (GLState::getError() == GL_OUT_OF_MEMORY) {
        logMessage(LogWarning, "restore  still out of memory %s", texture->path.c_str());
        uploadPlaceholder(texture);
        texture->unloaded = false;
        return;
    }
    texture->width = width;
    texture->height = height;
    texture->placeholder = false;
}

}  // namespace tavix
