#include "oskit/gl/MemoryColorStorage.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "oskit/gl/Display.h"

namespace oskit::gl {

namespace {

// Where the pixels start in the memory file: a page in, past the driver's header.
constexpr std::size_t kPixelsOffset = 4096;

// What llvmpipe reads at the start of a memory file it imports: the size of the whole file and
// where its data starts, then the first bytes of the SHA-1 of "llvmpipe" and its build's git
// hash (which its version string ends with). The data offset is also found just before the data.
struct DriverMemoryHeader {
    std::size_t size;
    std::size_t offset;
    unsigned char uuid[16];
};

struct MemoryCalls {
    PFNGLCREATEMEMORYOBJECTSEXTPROC createMemoryObjects = nullptr;
    PFNGLDELETEMEMORYOBJECTSEXTPROC deleteMemoryObjects = nullptr;
    PFNGLIMPORTMEMORYFDEXTPROC importMemoryFd = nullptr;
    PFNGLTEXSTORAGEMEM2DEXTPROC texStorageMem2D = nullptr;
    PFNEGLCREATEIMAGEKHRPROC createImage = nullptr;
    PFNEGLDESTROYIMAGEKHRPROC destroyImage = nullptr;
    PFNGLEGLIMAGETARGETRENDERBUFFERSTORAGEOESPROC renderbufferFromImage = nullptr;

    bool complete() const {
        return createMemoryObjects && deleteMemoryObjects && importMemoryFd && texStorageMem2D && createImage &&
               destroyImage && renderbufferFromImage;
    }
};

const MemoryCalls& memoryCalls() {
    static const MemoryCalls calls = [] {
        MemoryCalls found;
        found.createMemoryObjects =
            reinterpret_cast<PFNGLCREATEMEMORYOBJECTSEXTPROC>(eglGetProcAddress("glCreateMemoryObjectsEXT"));
        found.deleteMemoryObjects =
            reinterpret_cast<PFNGLDELETEMEMORYOBJECTSEXTPROC>(eglGetProcAddress("glDeleteMemoryObjectsEXT"));
        found.importMemoryFd = reinterpret_cast<PFNGLIMPORTMEMORYFDEXTPROC>(eglGetProcAddress("glImportMemoryFdEXT"));
        found.texStorageMem2D =
            reinterpret_cast<PFNGLTEXSTORAGEMEM2DEXTPROC>(eglGetProcAddress("glTexStorageMem2DEXT"));
        found.createImage = reinterpret_cast<PFNEGLCREATEIMAGEKHRPROC>(eglGetProcAddress("eglCreateImageKHR"));
        found.destroyImage = reinterpret_cast<PFNEGLDESTROYIMAGEKHRPROC>(eglGetProcAddress("eglDestroyImageKHR"));
        found.renderbufferFromImage = reinterpret_cast<PFNGLEGLIMAGETARGETRENDERBUFFERSTORAGEOESPROC>(
            eglGetProcAddress("glEGLImageTargetRenderbufferStorageOES"));
        return found;
    }();
    return calls;
}

// The driver's id for memory files, from the current context's strings; empty for any driver but
// llvmpipe, whose header this is.
std::string llvmpipeMemoryId() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!renderer || !version || std::strncmp(renderer, "llvmpipe", 8) != 0) {
        return "";
    }
    // "OpenGL ES 3.2 Mesa 22.3.6" and then the build's git hash, when it has one.
    const char* mesa = std::strstr(version, "Mesa ");
    if (!mesa) {
        return "";
    }
    const char* afterNumber = std::strchr(mesa + 5, ' ');
    return std::string("llvmpipe") + (afterNumber ? afterNumber : "");
}

bool sha1(const std::string& text, unsigned char (&digest)[20]) {
    unsigned int length = 0;
    return EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr) == 1 && length == 20;
}

bool currentContextHas(const char* name) {
    return hasExtension(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

std::size_t alignUp(std::size_t value, std::size_t to) { return (value + to - 1) / to * to; }

// The bindings and state the check below changes, put back afterwards.
class ProbeStateScope {
public:
    ProbeStateScope() {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_framebuffer);
        glGetIntegerv(GL_SCISSOR_BOX, m_scissor);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, m_clear);
        glGetBooleanv(GL_COLOR_WRITEMASK, m_mask);
        m_scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    }
    ~ProbeStateScope() {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_framebuffer));
        glScissor(m_scissor[0], m_scissor[1], m_scissor[2], m_scissor[3]);
        glClearColor(m_clear[0], m_clear[1], m_clear[2], m_clear[3]);
        glColorMask(m_mask[0], m_mask[1], m_mask[2], m_mask[3]);
        if (!m_scissorOn) {
            glDisable(GL_SCISSOR_TEST);
        }
    }
    ProbeStateScope(const ProbeStateScope&) = delete;
    ProbeStateScope& operator=(const ProbeStateScope&) = delete;

private:
    GLint m_framebuffer = 0;
    GLint m_scissor[4] = {};
    GLfloat m_clear[4] = {};
    GLboolean m_mask[4] = {};
    GLboolean m_scissorOn = GL_FALSE;
};

// Whether the driver draws `renderbuffer` into `pixels` with rows `stride` bytes apart, bottom row
// first, R, G, B, A: two pixels cleared to known colours are looked for where they should be.
bool drawsWhereExpected(GLuint renderbuffer, const unsigned char* pixels, std::size_t stride, int width, int height) {
    ProbeStateScope state;
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    bool found = false;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(width - 1, height - 1, 1, 1);
        glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const unsigned char first[4] = {255, 0, 0, 255};
        const unsigned char last[4] = {0, 0, 255, 0};
        const unsigned char* lastPixel = pixels + static_cast<std::size_t>(height - 1) * stride +
                                         static_cast<std::size_t>(width - 1) * 4;
        // One pixel is both: the last clear holds.
        const bool onePixel = width == 1 && height == 1;
        found = (onePixel || std::memcmp(pixels, first, 4) == 0) && std::memcmp(lastPixel, last, 4) == 0;
    }
    glDeleteFramebuffers(1, &framebuffer);
    return found;
}

}  // namespace

std::unique_ptr<MemoryColorStorage> MemoryColorStorage::make(GLuint renderbuffer, int width, int height) {
    const MemoryCalls& calls = memoryCalls();
    const EGLDisplay display = eglGetCurrentDisplay();
    if (renderbuffer == 0 || width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        display == EGL_NO_DISPLAY || !calls.complete() || !currentContextHas("GL_EXT_memory_object_fd") ||
        !currentContextHas("GL_OES_EGL_image") ||
        !hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_gl_texture_2D_image")) {
        return nullptr;
    }
    const std::string id = llvmpipeMemoryId();
    unsigned char digest[20];
    if (id.empty() || !sha1(id, digest)) {
        return nullptr;
    }
    // llvmpipe's layout of a 2D RGBA8 texture: width and height rounded up to its 4x4 blocks, rows
    // a cache line apart (64 bytes here; the check after drawing catches another size).
    const std::size_t stride = alignUp(alignUp(static_cast<std::size_t>(width), 4) * 4, 64);
    const std::size_t bytes = stride * alignUp(static_cast<std::size_t>(height), 4);
    const std::size_t mappingSize = alignUp(kPixelsOffset + bytes, 4096);

    std::unique_ptr<MemoryColorStorage> storage(new MemoryColorStorage());
    const int file = memfd_create("tavix-window-storage", MFD_CLOEXEC);
    if (file < 0) {
        return nullptr;
    }
    void* mapping = MAP_FAILED;
    if (ftruncate(file, static_cast<off_t>(mappingSize)) == 0) {
        mapping = mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    }
    if (mapping == MAP_FAILED) {
        close(file);
        return nullptr;
    }
    storage->m_mapping = mapping;
    storage->m_mappingSize = mappingSize;
    auto* base = static_cast<unsigned char*>(mapping);
    DriverMemoryHeader header{};
    header.size = mappingSize;
    header.offset = kPixelsOffset;
    std::memcpy(header.uuid, digest, sizeof header.uuid);
    std::memcpy(base, &header, sizeof header);
    std::memcpy(base + kPixelsOffset - sizeof(std::size_t), &header.offset, sizeof(std::size_t));

    // The driver takes the descriptor given to it (and closes it); the mapping here stays.
    calls.createMemoryObjects(1, &storage->m_memoryObject);
    const int handedOver = dup(file);
    close(file);
    if (handedOver < 0) {
        return nullptr;
    }
    // Failures are told by what comes of the calls, not by glGetError: the context's errors may be
    // a game's, which it still has to read.
    calls.importMemoryFd(storage->m_memoryObject, mappingSize, GL_HANDLE_TYPE_OPAQUE_FD_EXT, handedOver);

    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGenTextures(1, &storage->m_texture);
    glBindTexture(GL_TEXTURE_2D, storage->m_texture);
    calls.texStorageMem2D(GL_TEXTURE_2D, 1, GL_RGBA8_OES, width, height, storage->m_memoryObject, 0);
    GLint immutable = GL_FALSE;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_FORMAT_EXT, &immutable);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    if (immutable != GL_TRUE) {
        return nullptr;  // the driver refused the memory (another build's header, too small)
    }

    const EGLint imageAttributes[] = {EGL_GL_TEXTURE_LEVEL_KHR, 0, EGL_NONE};
    storage->m_display = display;
    storage->m_image = calls.createImage(display, eglGetCurrentContext(), EGL_GL_TEXTURE_2D_KHR,
                                         reinterpret_cast<EGLClientBuffer>(static_cast<std::uintptr_t>(storage->m_texture)),
                                         imageAttributes);
    if (storage->m_image == EGL_NO_IMAGE_KHR) {
        storage->m_image = nullptr;
        return nullptr;
    }
    GLint previousRenderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    calls.renderbufferFromImage(GL_RENDERBUFFER, storage->m_image);
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
    storage->m_pixels = base + kPixelsOffset;
    storage->m_rowStride = stride;
    storage->m_width = width;
    storage->m_height = height;
    if (!drawsWhereExpected(renderbuffer, storage->m_pixels, stride, width, height)) {
        // Drawn elsewhere (the renderbuffer refused the image, or the rows are laid out otherwise):
        // the renderbuffer gets storage of the driver's own again.
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
        return nullptr;
    }
    return storage;
}

MemoryColorStorage::~MemoryColorStorage() {
    const MemoryCalls& calls = memoryCalls();
    // The driver's rasteriser threads may still be drawing what was issued into the memory (a
    // texture's storage keeps them from freeing it; imported memory does not): the driver lets go
    // of its mapping with the memory object, and they would write into memory that is gone.
    if (m_memoryObject) {
        glFinish();
    }
    if (m_image) {
        calls.destroyImage(static_cast<EGLDisplay>(m_display), static_cast<EGLImageKHR>(m_image));
    }
    if (m_texture) {
        glDeleteTextures(1, &m_texture);
    }
    if (m_memoryObject) {
        calls.deleteMemoryObjects(1, &m_memoryObject);
    }
    if (m_mapping) {
        munmap(m_mapping, m_mappingSize);
    }
}

}  // namespace oskit::gl
