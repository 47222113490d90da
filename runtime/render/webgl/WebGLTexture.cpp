#include "runtime/render/webgl/WebGLTexture.h"

#include <algorithm>

#include "runtime/render/gl/GLState.h"
#include "runtime/render/image/ImageCache.h"
#include "runtime/render/image/RenderHost.h"

namespace tavix {

WebGLTexture::WebGLTexture(GLuint name) : WebGLObject(name, WebGLClass::Texture) {
    m_cache.name = name;
}

WebGLTexture* WebGLTexture::create() {
    auto* texture = new WebGLTexture(GLState::genTexture());
    if (RenderHost* host = RenderHost::current()) {
        if (ImageCache* cache = host->imageCache()) {
            cache->addTexture(texture->cachedTexture());
        }
    }
    return texture;
}

WebGLTexture* WebGLTexture::wrap(GLuint name) {
    auto* texture = new WebGLTexture(name);
    texture->m_sizesTracked = false;
    return texture;
}

WebGLTexture::~WebGLTexture() {
    if (m_cache.cache) {
        m_cache.cache->removeTexture(&m_cache);
    }
    if (name() != 0) {
        GLState::deleteTexture(name());
    }
}

void WebGLTexture::forgetName() {
    if (m_cache.cache) {
        m_cache.cache->removeTexture(&m_cache);
    }
    m_cache.name = 0;
    clearName();
}

void WebGLTexture::setUploadInfo(GLenum target, GLint level, GLenum internalFormat, int width, int height,
                                 GLenum type, bool premultiplyAlpha, bool flipY) {
    m_cache.target = target;
    m_cache.level = level;
    m_cache.internalFormat = internalFormat;
    m_cache.width = width;
    m_cache.height = height;
    m_cache.type = type;
    m_cache.premultiply = premultiplyAlpha;
    m_cache.flipY = flipY;
    m_cache.generation = 0;
    // inRestoreList stays: the flag says the texture has an entry in the cache's restore list,
    // and only the restore pass or removeTexture takes that entry off. Cleared here, a later draw
    // would queue a second entry, which removeTexture (taking off one) would leave behind.
    m_cache.unloaded = false;
    m_cache.placeholder = false;
}

std::optional<StorageSize> WebGLTexture::levelSize(GLenum target, GLint level) const {
    // A texture from a file may get a placeholder level at any time.
    if (!m_sizesTracked || hasSource()) {
        return std::nullopt;
    }
    for (const LevelSize& entry : m_levelSizes) {
        if (entry.target == target && entry.level == level) {
            return entry.size;
        }
    }
    return std::nullopt;
}

void WebGLTexture::setLevelSize(GLenum target, GLint level, std::optional<StorageSize> size) {
    auto entry = std::find_if(m_levelSizes.begin(), m_levelSizes.end(),
                              [&](const LevelSize& e) { return e.target == target && e.level == level; });
    if (!size) {
        if (entry != m_levelSizes.end()) {
            m_levelSizes.erase(entry);
        }
    } else if (entry != m_levelSizes.end()) {
        entry->size = *size;
    } else {
        m_levelSizes.push_back({target, level, *size});
    }
}

void WebGLTexture::setSourcePath(const std::string& path) {
    m_cache.path = path;
    if (!path.empty()) {
        m_cache.hasPath = true;
    }
}

void WebGLTexture::setAlphaMask(WebGLTexture* mask) {
    if (mask) {
        m_alphaMask = ObjectRef<WebGLTexture>(mask);
    }
}

}  // namespace tavix
