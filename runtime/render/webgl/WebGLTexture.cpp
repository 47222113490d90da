#include "runtime/render/webgl/WebGLTexture.h"

#include "runtime/render/gl/GLState.h"

namespace tavix {

WebGLTexture* WebGLTexture::create() {
    return new WebGLTexture(GLState::genTexture());
}

WebGLTexture* WebGLTexture::wrap(GLuint name) {
    return new WebGLTexture(name);
}

WebGLTexture::~WebGLTexture() {
    if (name() != 0) {
        GLState::deleteTexture(name());
    }
}

void WebGLTexture::setUploadInfo(GLenum target, GLint level, GLenum internalFormat, int width, int height,
                                 GLenum type, bool premultiplyAlpha, bool flipY) {
    m_target = target;
    m_level = level;
    m_internalFormat = internalFormat;
    m_width = width;
    m_height = height;
    m_type = type;
    m_premultiplyAlpha = premultiplyAlpha;
    m_flipY = flipY;
    m_lastUsedGeneration = 0;
    m_restoreQueued = false;
    m_unloadRequested = false;
    m_isPlaceholder = false;
}

void WebGLTexture::setSourcePath(const std::string& path) {
    m_sourcePath = path;
    if (!path.empty()) {
        m_hasSource = true;
    }
}

void WebGLTexture::setAlphaMask(WebGLTexture* mask) {
    if (mask) {
        m_alphaMask = ObjectRef<WebGLTexture>(mask);
    }
}

}  // namespace tavix
