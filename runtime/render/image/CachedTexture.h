#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

namespace tavix {

class ImageCache;

// What the image cache keeps about one texture so it can unload it under low memory and restore it
// from its file later. A WebGL texture carries one; the cache never owns it.
struct CachedTexture {
    GLuint name = 0;
    // The last image upload.
    GLenum target = GL_TEXTURE_2D;
    GLint level = 0;
    GLenum internalFormat = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    int width = 0;
    int height = 0;
    bool premultiply = false;
    bool flipY = false;
    // The file the pixels came from; only such textures are ever unloaded.
    std::string path;
    bool hasPath = false;
    // Equal to the cache's generation once drawn since the last upload.
    uint32_t generation = 0;
    bool inRestoreList = false;
    bool unloaded = false;
    bool placeholder = false;
    // The cache tracking this record, so a record that dies first can leave it; the cache clears it
    // when it goes first.
    ImageCache* cache = nullptr;
};

}  // namespace tavix
