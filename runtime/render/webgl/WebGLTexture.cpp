#include "runtime/render/webgl/WebGLTexture.h"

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
    return new WebGLTexture(name);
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
