#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <memory>

namespace oskit::gl {

// The storage of an RGBA8 colour renderbuffer put into memory of this process (a memory file the
// GL driver imports), so its pixels are read straight from memory once the driver has drawn them,
// with no read-back call: GL's rows bottom row first, `rowStride()` bytes apart, R, G, B, A bytes.
//
// Only with Mesa's llvmpipe: it imports only memory files carrying a header of its own (sizes and
// a hash of the driver's build), and draws linear rows into them, so the memory holds the picture
// as it is. Other drivers keep their own storage (make() gives none) and are read back as before.
class MemoryColorStorage {
public:
    // Re-specifies `renderbuffer` (of the current context's share group) as `width` x `height`
    // RGBA8 in memory of ours; attachments of it stay. None when the driver cannot draw into such
    // memory: the renderbuffer then has RGBA8 storage of the driver's own.
    static std::unique_ptr<MemoryColorStorage> make(GLuint renderbuffer, int width, int height);
    // Frees the memory once what the current context issued is drawn: the context that drew into
    // it (of the share group) must be current, and the renderbuffer be given other storage (or
    // deleted) first.
    ~MemoryColorStorage();
    MemoryColorStorage(const MemoryColorStorage&) = delete;
    MemoryColorStorage& operator=(const MemoryColorStorage&) = delete;

    // GL row `y` (0 is the bottom) starts at pixels() + y * rowStride().
    const unsigned char* pixels() const { return m_pixels; }
    std::size_t rowStride() const { return m_rowStride; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    MemoryColorStorage() = default;

    void* m_mapping = nullptr;
    std::size_t m_mappingSize = 0;
    const unsigned char* m_pixels = nullptr;
    std::size_t m_rowStride = 0;
    int m_width = 0;
    int m_height = 0;
    GLuint m_memoryObject = 0;
    GLuint m_texture = 0;
    void* m_display = nullptr;  // EGLDisplay of the image
    void* m_image = nullptr;    // EGLImageKHR: the texture's storage as the renderbuffer's
};

}  // namespace oskit::gl
