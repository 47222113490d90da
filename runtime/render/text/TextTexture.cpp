/*
 * Holds one process-wide GL texture and one CPU pixel block, both made lazily by texture(). resize
 * calls texture() first, so the block exists before it is written. release deletes both, and the
 * next texture() call starts over. The block's storage grows to the largest request and is reused,
 * zeroed up to the size asked for.
 */
#include "runtime/render/text/TextTexture.h"

#include <cstring>
#include <memory>

#include "runtime/render/gl/GLState.h"

namespace tavix {

namespace {

struct TextBitmap {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
};

GLuint g_texture = 0;
std::unique_ptr<TextBitmap> g_bitmap;

}  // namespace

bool TextTexture::exists() {
    return g_texture != 0;
}

GLuint TextTexture::texture() {
    if (!g_texture) {
        // Clamping keeps linear sampling at the quad's edges from pulling in texels from the
        // opposite side.
        g_texture = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, g_texture);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        g_bitmap = std::make_unique<TextBitmap>();
    }
    return g_texture;
}

uint8_t* TextTexture::resize(int width, int height) {
    texture();
    // Example: 100 x 20 pixels need 8000 bytes.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (bytes > g_bitmap->pixels.size()) {
        g_bitmap->pixels.assign(bytes, 0);
    } else {
        // Only the requested prefix is zeroed; bytes past it are stale but lie outside this
        // bitmap.
        std::memset(g_bitmap->pixels.data(), 0, bytes);
    }
    g_bitmap->width = width;
    g_bitmap->height = height;
    return g_bitmap->pixels.data();
}

int TextTexture::width() {
    // This is 0 before the first texture() call and after release.
    return g_bitmap ? g_bitmap->width : 0;
}

int TextTexture::height() {
    return g_bitmap ? g_bitmap->height : 0;
}

void TextTexture::release() {
    if (g_texture) {
        GLState::deleteTexture(g_texture);
        g_texture = 0;
    }
    g_bitmap.reset();
}

}  // namespace tavix
